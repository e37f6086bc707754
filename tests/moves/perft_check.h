#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "support/legal_moves.h"

// Counts the legal move sequences from the initial position, White to move, and
// checks that the walk left the board's move serial where it found it.
inline void expectInitialPerft(int depth, uint64_t leaves) {
    Position board;
    board.newGame();
    const int32_t serial = board.m_moveSerial;

    EXPECT_EQ(perft(board, depth, true), leaves) << "depth " << depth;
    EXPECT_EQ(board.m_moveSerial, serial);
}
