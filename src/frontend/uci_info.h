#pragma once

#include <cstdint>

#include "search/chessboard.h"

// The search's reports to a UCI interface.

// After a completed depth: one "info depth ..." line for each of the first
// `multiPv` lines, the score from the side to move's point of view, `moves` the
// moves considered so far in this go, the line cut to its real continuation. The
// first line is the chosen move's, so that it is the move "bestmove" names; the
// other best lines follow in their order.
void sendDepthInfo(ChessBoard& board, uint32_t depth, uint32_t multiPv, int64_t moves,
                   int64_t elapsedMs);

// The root move being searched and its number, counted from 1.
void sendCurrentMove(MoveWord move, uint32_t number);

// The final answer; 0000 when there is no move.
void sendBestMove(MoveWord move, bool found);

// go perft: one line per root move with the count below it, then the total.
void sendPerftCount(MoveWord move, uint64_t count);
void sendPerftTotal(uint64_t total);
