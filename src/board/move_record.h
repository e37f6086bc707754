#pragma once

#include <array>
#include <cstdint>

#include "board/engine_check.h"
#include "board/move_word.h"

// The moves made on the board since the game or the set-up began, each word as
// making it left it (jail slot, promotion and its kind), so that the last one can be
// taken back exactly. Fixed capacity: the search never touches it, and nothing is
// allocated once the board exists. The board chooses a capacity that no game can
// fill (see Position::m_record).
template <int32_t Capacity>
class MoveRecord {
  public:
    static constexpr int32_t CAPACITY = Capacity;

    void clear() { m_count = 0; }
    int32_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    MoveWord operator[](int32_t index) const { return m_moves[static_cast<size_t>(index)]; }

    void push(MoveWord move) {
        CHESSBOARD_CHECK(m_count < CAPACITY, "m_count < Capacity");
        m_moves[static_cast<size_t>(m_count++)] = move;
    }
    // The last move, removed from the record. Only asked while the record holds one.
    MoveWord pop() {
        CHESSBOARD_CHECK(m_count > 0, "m_count > 0");
        return m_moves[static_cast<size_t>(--m_count)];
    }

  private:
    std::array<MoveWord, CAPACITY> m_moves{};
    int32_t m_count = 0;
};
