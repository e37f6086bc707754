#include <gtest/gtest.h>

#include "board/chesspiece.h"
#include "piece_fixture.h"
#include "support/death_patterns.h"

// The record's consistency checks stay active in every build: a broken pairing of
// push and pop ends the process with one line on standard error.

namespace {

using ChessPieceDeathTest = PieceTest;

TEST_F(ChessPieceDeathTest, PopOnAnEmptyHistoryFails) {
    piece.place(piece_id::WHITE_PAWN, 12);
    EXPECT_DEATH_IF_SUPPORTED(piece.popPosition(12), "^Assertion failed: m_nMoves > 0, file chesspiece, line " +
                                            LINE_NUMBER + MESSAGE_END);
}

TEST_F(ChessPieceDeathTest, PopToAnotherSquareThanTheEntryBeforeFails) {
    piece.place(piece_id::WHITE_PAWN, 12);
    piece.pushPosition(20, 1);
    EXPECT_DEATH_IF_SUPPORTED(piece.popPosition(13),
                 "^Assertion failed: pos == m_pos\\[m_nMoves\\], file chesspiece, line " +
                     LINE_NUMBER + MESSAGE_END);
}

// The 246th push has no entry left to write: the check stops it first.
TEST_F(ChessPieceDeathTest, PushPastAFullHistoryFails) {
    piece.place(piece_id::WHITE_KING, 4);
    pushMoves(piece, 245);
    EXPECT_DEATH_IF_SUPPORTED(
        piece.pushPosition(5, 246),
        "^Assertion failed: m_nMoves < 246-1, file chesspiece, line " + LINE_NUMBER + MESSAGE_END);
}

}  // namespace
