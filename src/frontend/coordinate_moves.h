#pragma once

#include <string>
#include <string_view>

#include "board/move_word.h"
#include "board/position.h"

// Moves in coordinate notation, the form both protocols send and read: four
// characters of squares (e2e4; castling as the king's two-square move, e1g1) and, on a
// promotion, the letter of the piece the pawn becomes (e7e8n).

// Where the protocols read that text differently. Each rule keeps what its
// interfaces have always been answered, so none can be shared.
struct MoveReading {
    // UCI moves are lower case; xboard interfaces' moves are read in either case,
    // squares and promotion letter alike.
    bool eitherCase;
    // A UCI move is one word, four or five characters; an xboard move is the start
    // of the rest of its line, which is not looked at past the promotion letter.
    bool wholeWord;
    // A UCI move must be legal for the side to move by the full rules. An xboard
    // move is made when the piece's own generator lists it, as the game has always
    // taken it, so it is not judged here.
    bool fullRules;
    // UCI: a promotion names its piece (q, n, b, r) and no other move has a fifth
    // letter. xboard: a pawn becomes a queen without a letter, and a character after
    // the squares that is no letter, or any on a move that does not promote, is not
    // looked at.
    bool exactLetter;
};

constexpr MoveReading UCI_MOVES{false, true, true, true};
constexpr MoveReading XBOARD_MOVES{true, false, false, false};

// The move the text names on this board, read by the protocol's rules: source,
// destination and, on a promotion, the piece asked for; under the full rules the
// legal move with its flags. False with a reason when the text is no move, or names
// one the rules refuse; the board is left as it was found either way.
bool readCoordinateMove(const Position& board, bool white, std::string_view text,
                        const MoveReading& rules, MoveWord& move, std::string& reason);
