#pragma once

#include <cstdint>

#include "search/search_threads.h"

// The search's thread count for the lifetime of the object, with searches of any
// size split; the defaults come back at its end.
class ThreadSetting {
  public:
    explicit ThreadSetting(uint32_t threads) {
        setSearchThreads(threads);
        setParallelMinimumMoves(0);
    }
    ~ThreadSetting() {
        setSearchThreads(0);
        setParallelMinimumMoves(DEFAULT_PARALLEL_MINIMUM_MOVES);
    }
    ThreadSetting(const ThreadSetting&) = delete;
    ThreadSetting& operator=(const ThreadSetting&) = delete;
};
