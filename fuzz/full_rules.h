#pragma once

#include <cstdint>

#include "search/engine.h"

// The rules of chess as the fuzz targets hold the engine to them, written apart
// from the engine's own root filter so that a fault there shows. A move is legal
// when the board makes it, no reply can take the mover's king, a castling king is
// not attacked, castles with its own rook and does not pass an attacked square, and
// an en passant capture follows the double step at once. Moves of a piece whose
// history is full count as none: the board refuses them, so no side can play them.
//
// Nothing here allocates: the targets ask after every move.
namespace full_rules {

// A reply of the other side could take this side's king (false without a king).
bool kingAttacked(const Position& board, bool white);

// Both kings stand and the side that just moved left its own king safe: a position
// the rules have something to say about.
bool positionIsLegal(const Position& board, bool whiteToMove);

// Makes the generated move `move` of `white` when it is legal and returns true,
// the word then marked as the board made it; otherwise leaves the board as it was.
// The board's log is not written.
bool makeIfLegal(Position& board, bool white, MoveWord& move);

// The `choice`-th generated move of `white`, counted round, made when it is legal.
bool makeChosen(Position& board, bool white, uint32_t choice, MoveWord& move);

// A move as the board makes it (jail slot and promotion marked) and as text, a
// promotion with its letter ("q" for the queen the board makes).
struct LegalMove {
    MoveWord word;
    char text[8];
};

// No position has more legal moves than this.
constexpr int32_t MAX_LEGAL_MOVES = 256;

struct LegalMoves {
    LegalMove moves[MAX_LEGAL_MOVES];
    int32_t count = 0;

    // The move with this text, or null.
    const LegalMove* find(const char* text) const;
    // The texts one after another, for a failure report.
    void describe(char* out, size_t size) const;
};

// Every legal move of `white`; the board is left as it was.
void listLegalMoves(Position& board, bool white, LegalMoves& out);

// True when `text` names a legal move of `white`: its squares, and for a promotion
// its letter, q when it has none. The board is left as it was.
bool isLegalText(Position& board, bool white, const char* text);

// The engine's move, just made and recorded: taken back through the record, judged
// by the rules on the board it was chosen on, and made again as text, so that the
// game goes on as before. Fails the run when the move was illegal or the take-back
// left a trace.
void checkRecordedEngineMove(Position& board, bool white, const char* text);

// A result line that says `white` has no move left: true only when the rules leave
// it none, with its king attacked when the line claims mate and safe when it claims
// stalemate. Judged only in a position the rules apply to.
void checkNoMoveClaim(Position& board, bool white, bool claimsMate, const char* line);

}  // namespace full_rules
