#pragma once

#include <cstdint>

#include "board/move_word.h"

// The root moves an interface lets the search choose from (UCI's searchmoves).
// Empty, as it starts, it allows every move. A move is named by its squares: the
// search promotes to a queen, whatever piece a listed promotion names.
class RootRestriction {
  public:
    // More than any side has moves.
    static constexpr int32_t CAPACITY = 512;

    void clear() { m_count = 0; }
    // False, and nothing added, once the list is full.
    bool add(MoveWord move) {
        if (m_count == CAPACITY) return false;
        m_moves[m_count++] = move;
        return true;
    }
    bool allows(MoveWord move) const { return find(move, false); }
    // As allows, but a promotion counts only with the piece the list names for it.
    bool allowsExactly(MoveWord move) const { return find(move, true); }

  private:
    bool find(MoveWord move, bool exactKind) const {
        if (m_count == 0) return true;
        for (int32_t i = 0; i < m_count; ++i) {
            const MoveWord listed = m_moves[i];
            if (moveSrc(listed) != moveSrc(move) || moveDst(listed) != moveDst(move)) continue;
            if (!exactKind || promotionKind(listed) == promotionKind(move)) return true;
        }
        return false;
    }

    MoveWord m_moves[CAPACITY] = {};
    int32_t m_count = 0;
};
