#pragma once

#include <atomic>
#include <cstdint>

#include "board/move_word.h"

// Which root move the search is on, for an interface that reports progress from
// another thread while the search runs. Written at the root only, so it costs
// nothing. The move and its number share one word, so a reader never sees the
// number of one move with another move; a report a moment old is as good as a
// fresh one, so relaxed order serves.
class RootProgress {
  public:
    void start() { m_state.store(0, std::memory_order_relaxed); }
    // The root move about to be searched, numbered from 1 in the order the root
    // takes them. The threads of a parallel search each walk the root; the last note
    // stands.
    void note(MoveWord move, uint32_t number) {
        m_state.store(static_cast<uint64_t>(number) << NUMBER_SHIFT | move,
                      std::memory_order_relaxed);
    }
    // The move and its number, or a number of 0 before the first root move.
    void read(MoveWord& move, uint32_t& number) const {
        const uint64_t state = m_state.load(std::memory_order_relaxed);
        move = static_cast<MoveWord>(state);
        number = static_cast<uint32_t>(state >> NUMBER_SHIFT);
    }

  private:
    static constexpr int NUMBER_SHIFT = 32;
    std::atomic<uint64_t> m_state{0};
};
