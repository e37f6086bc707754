#pragma once

#include <string>

#include "robustness/board_consistency.h"
#include "search/engine.h"

// The board checks as the fuzz targets call them. They live in a translation unit of
// their own, built without the fuzzer's coverage instrumentation: the checks run
// after every move, and instrumented they would cost more than the engine itself
// and steer the fuzzer towards their own comparisons.

// What a move may change, taken now.
consistency::Snapshot markGame(const Position& board);

// True when nothing has changed since the mark.
bool gameUnchanged(const consistency::Snapshot& mark, const Position& board);

// The first inconsistency of the board, or an empty string.
std::string boardFault(const Position& board);

// Hashes of the board for comparing many earlier states cheaply. The game print
// covers what a move may change, as the mark does; the placement print only which
// record stands on which square, so a position that repeats prints alike.
uint64_t gamePrint(const Position& board);
uint64_t placementPrint(const Position& board);
