#pragma once

#include "board/chesspiece.h"
#include "board/square.h"

// True when a piece of the given colour could capture on `square` now: a pawn
// diagonally behind it as seen from that pawn, a knight's jump or a king's step away,
// or a slider with an open line to it. The generators do not need this; it is the
// rule a chess interface applies to castling.
bool isSquareAttacked(ChessPiece* const* board, Square square, bool byWhite);
