#pragma once

#include "board/chessboard.h"
#include "board/move_word.h"

// The engine's own move must be one a chess interface accepts. The generators allow
// two things that the real rules forbid, and that an interface punishes with a lost
// game: castling while the king is attacked or across an attacked square, and an en
// passant capture later than right after the double step. The engine keeps them for
// the moves it is given and for the positions deep in its search; only the move it
// plays must obey the real rules. Looked at before the move is made.
bool breaksInterfaceRules(const ChessBoard& board, MoveWord move);
