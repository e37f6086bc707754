#pragma once

#include <cstdint>
#include <cstdio>

#include "board/position.h"
#include "search/searcher.h"

// What the engine says in UCI: whole lines on standard output, each also recorded
// in the protocol log `log` behind "<-- ", as xboard replies are. Texts that came from
// outside are passed as data, never as a format. The writers take protocol_output's
// lock, so lines written from the input reader's hook never interleave with others.

// One line, given without its newline.
void sendUciLine(FILE* log, const char* text);

// One line made of one of the program's own formats and its arguments; it is cut
// at UCI_REPLY_SIZE - 1 characters.
void sendUciFormatted(FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Room for the longest reply: an info line with a full 41-move line.
constexpr unsigned UCI_REPLY_SIZE = 1024;

// The search's reports to a UCI interface.

// After a completed depth: one "info depth ..." line for each of the first
// `multiPv` lines, the score from the side to move's point of view, `work` the work
// done so far in this go (Searcher::m_work) as the nodes and their speed, the line
// cut to its real continuation. The first line is the chosen move's, so that it is
// the move "bestmove" names; the other best lines follow in their order. The lines
// are the searcher's, of its search of `board`.
void sendDepthInfo(FILE* log, const Searcher& searcher, const Position& board, uint32_t depth,
                   uint32_t multiPv, uint64_t work, int64_t elapsedMs);

// After them, the depth's exhaustive count: "info string moves considered N", and a
// word when the count stopped at its limit.
void sendMovesConsidered(FILE* log, const MoveCount& moves);

// The root move being searched and its number, counted from 1.
void sendCurrentMove(FILE* log, MoveWord move, uint32_t number);
// The same for a depth that was cut short there, with its depth.
void sendCutDepth(FILE* log, uint32_t depth, MoveWord move, uint32_t number);

// The final answer; 0000 when there is no move.
void sendBestMove(FILE* log, MoveWord move, bool found);

// go perft: one line per root move with the count below it, then the total.
void sendPerftCount(FILE* log, MoveWord move, uint64_t count);
void sendPerftTotal(FILE* log, uint64_t total);
