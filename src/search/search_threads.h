#pragma once

#include <cstdint>
#include <string>

// How many threads a search uses is its searcher's setting (Searcher::setThreads).
// The program gives its board the default below once it has read its switches; the
// UCI `Threads` option changes it. One thread is the sequential walk; every count
// gives the same results.

constexpr uint32_t MAX_SEARCH_THREADS = 256;

// What the engine says when the system started fewer search threads than were asked
// for: it searches on with those.
std::string threadsRefusedNote(uint32_t started, uint32_t asked);

// The default: QUORVEL_THREADS when it holds a whole number from 1 up, read as every
// number from outside is (board/decimal_integer.h), else the threads the process
// may run on (its CPU affinity mask, so `taskset` is respected), else the
// hardware's, at least 1; never above MAX_SEARCH_THREADS.
uint32_t defaultSearchThreads();

// Searches expected to generate fewer moves than this stay on one thread: the
// threads would cost more than they save. The tests lower it to split small trees.
void setParallelMinimumMoves(int64_t moves);
int64_t parallelMinimumMoves();

constexpr int64_t DEFAULT_PARALLEL_MINIMUM_MOVES = 300000;
