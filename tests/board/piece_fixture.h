#pragma once

#include <gtest/gtest.h>

#include "board/chesspiece.h"

// One piece record linked to an 8x8 board's edge length, as the board links its sets.
class PieceTest : public testing::Test {
  protected:
    PieceTest() { piece.m_pDimension = &dimension; }

    int32_t dimension = BOARD_EDGE;
    ChessPiece piece;
};

// The record with `count` moves on top of its start square, each to square k % 64
// with serial k.
inline void pushMoves(ChessPiece& piece, int32_t count) {
    for (int32_t k = 1; k <= count; ++k)
        piece.pushPosition(k % SQUARE_COUNT, k);
}
