#pragma once

#include <atomic>
#include <cstdint>

#include "board/move_word.h"

// Which root move the search is on, for an interface that reports progress from
// another thread while the search runs. Written at the root only, so it costs
// nothing; relaxed, since a report a moment old is as good as a fresh one.
class RootProgress {
  public:
    void start() {
        m_move.store(0, std::memory_order_relaxed);
        m_number.store(0, std::memory_order_relaxed);
    }
    // The next root move, numbered from 1 in the order the root takes them.
    void next(MoveWord move) {
        m_move.store(move, std::memory_order_relaxed);
        m_number.fetch_add(1, std::memory_order_relaxed);
    }
    MoveWord move() const { return m_move.load(std::memory_order_relaxed); }
    uint32_t number() const { return m_number.load(std::memory_order_relaxed); }

  private:
    std::atomic<MoveWord> m_move{0};
    std::atomic<uint32_t> m_number{0};
};
