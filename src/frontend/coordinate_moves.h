#pragma once

#include <string>
#include <string_view>

#include "board/move_word.h"
#include "board/position.h"

// Moves in coordinate notation, the form both protocols send and read.

// A move in coordinate form, UCI's long algebraic (e2e4; e7e8q with the promotion
// piece's letter; castling as the king's two-square move, e1g1), read as the legal move it
// names for the side to move. False with a reason when the text is no move or names
// one the rules do not allow; the board is left as it was found either way.
bool readCoordinateMove(const Position& board, bool white, std::string_view text, MoveWord& move,
                        std::string& reason);
