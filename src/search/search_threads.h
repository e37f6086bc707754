#pragma once

#include <cstdint>

// How many threads the search uses. By default as many as the process may run on
// (its CPU affinity mask, so `taskset` is respected), unless the environment
// variable QUORVEL_THREADS names a number. The UCI `Threads` option calls
// setSearchThreads. One thread is the sequential walk; every count gives the same
// results.

// Threads one search may use; a value of 0 goes back to the default. Counts above
// MAX_SEARCH_THREADS are cut to it. Takes effect at the next search.
void setSearchThreads(uint32_t threads);
uint32_t searchThreads();

constexpr uint32_t MAX_SEARCH_THREADS = 256;

// The default: QUORVEL_THREADS when it holds a number from 1 up, else the threads
// of the affinity mask, else the hardware's, at least 1.
uint32_t defaultSearchThreads();

// Searches expected to generate fewer moves than this stay on one thread: the
// threads would cost more than they save. The tests lower it to split small trees.
void setParallelMinimumMoves(int64_t moves);
int64_t parallelMinimumMoves();

constexpr int64_t DEFAULT_PARALLEL_MINIMUM_MOVES = 300000;
