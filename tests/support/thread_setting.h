#pragma once

#include <cstdint>

#include "search/engine.h"
#include "search/search_threads.h"
#include "search/searcher.h"

// The searcher's thread count for the lifetime of the object, with searches of any
// size split; its count before and the default threshold come back at its end.
class ThreadSetting {
  public:
    ThreadSetting(Searcher& searcher, uint32_t threads)
        : m_searcher(searcher), m_before(searcher.threads()) {
        searcher.setThreads(threads);
        setParallelMinimumMoves(0);
    }
    ThreadSetting(Engine& engine, uint32_t threads) : ThreadSetting(engine.searcher(), threads) {}
    ~ThreadSetting() {
        m_searcher.setThreads(m_before);
        setParallelMinimumMoves(DEFAULT_PARALLEL_MINIMUM_MOVES);
    }
    ThreadSetting(const ThreadSetting&) = delete;
    ThreadSetting& operator=(const ThreadSetting&) = delete;

  private:
    Searcher& m_searcher;
    uint32_t m_before;
};
