#pragma once

#include <cstdint>

#include "board/chessboard.h"

// The search's reports to a UCI interface.

// After a completed depth: one "info depth ..." line for each of the first
// `multiPv` filled best lines, the score from the side to move's point of view,
// `moves` the moves considered so far in this go, the line cut to its real
// continuation. The search ranks the newest of equal lines first, while its tie
// rule may play an older one; the line of `played` goes first among the lines of
// its score, so the first line shown is the move that "bestmove" names.
void sendDepthInfo(ChessBoard& board, MoveWord played, uint32_t depth, uint32_t multiPv,
                   int64_t moves, int64_t elapsedMs);

// The root move being searched and its number, counted from 1.
void sendCurrentMove(MoveWord move, uint32_t number);

// The final answer; 0000 when there is no move.
void sendBestMove(MoveWord move, bool found);
