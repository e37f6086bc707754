/*
 * Exercises the record of a single piece: placing it, pushing a move onto its history and popping
 * it again. The current square, the move count and the two history arrays have to change together
 * or, for a refused square, not at all. Entry 0 is the start and entry m_nMoves the latest move,
 * so a pop must name the square of the entry before. Entries preset to STALE reveal writes that
 * should not happen, and the last tests run the history up to its limit and back.
 */
#include <gtest/gtest.h>

#include "board/chesspiece.h"
#include "piece_fixture.h"

namespace {

constexpr int32_t STALE = 99;  // marks entries an operation must leave alone

TEST(ChessPieceDefault, HasNoKindNoSquareAndIsOffTheBoard) {
    const ChessPiece piece;
    EXPECT_EQ(piece.m_type, piece_id::EMPTY);
    EXPECT_EQ(piece.m_curPos, -1);
    EXPECT_EQ(piece.m_nMoves, 0);
    EXPECT_FALSE(piece.m_alive);
    EXPECT_EQ(piece.m_pDimension, nullptr);
    // 246 entries are the start square plus at most 245 moves.
    EXPECT_EQ(sizeof piece.m_pos / sizeof piece.m_pos[0], 246u);
    EXPECT_EQ(sizeof piece.m_serial / sizeof piece.m_serial[0], 246u);
    EXPECT_EQ(MAX_HISTORY, 246);
}

struct RangeCase {
    int32_t pos;
    bool accepted;
};

// -1 (no square) lies inside the range; one step beyond either end does not.
const RangeCase RANGE_CASES[] = {{-2, false}, {-1, true}, {0, true},
                                 {12, true},  {63, true}, {64, false}};

using PlaceTest = PieceTest;

TEST_F(PlaceTest, SetsKindSquareAndStartEntryOnlyForSquaresInRange) {
    for (const RangeCase& c : RANGE_CASES) {
        SCOPED_TRACE(c.pos);
        ChessPiece fresh;
        // The fixture links only its own piece, so a record made here needs the edge length set by
        // hand.
        fresh.m_pDimension = &dimension;
        fresh.m_pos[0] = STALE;
        fresh.m_serial[0] = STALE;
        fresh.place(piece_id::BLACK_QUEEN, c.pos);
        if (c.accepted) {
            EXPECT_EQ(fresh.m_type, piece_id::BLACK_QUEEN);
            EXPECT_EQ(fresh.m_curPos, c.pos);
            EXPECT_EQ(fresh.m_pos[0], c.pos);
            EXPECT_EQ(fresh.m_serial[0], 0);
            EXPECT_TRUE(fresh.m_alive);
        } else {
            // A refused place must leave the record as constructed, both preset history entries
            // included.
            EXPECT_EQ(fresh.m_type, piece_id::EMPTY);
            EXPECT_EQ(fresh.m_curPos, -1);
            EXPECT_EQ(fresh.m_pos[0], STALE);
            EXPECT_EQ(fresh.m_serial[0], STALE);
            EXPECT_FALSE(fresh.m_alive);
        }
        EXPECT_EQ(fresh.m_nMoves, 0);
    }
}

using PushPopTest = PieceTest;

TEST_F(PushPopTest, PushAcceptsExactlyTheSquaresInRange) {
    for (const RangeCase& c : RANGE_CASES) {
        SCOPED_TRACE(c.pos);
        piece.place(piece_id::WHITE_ROOK, 12);
        piece.m_pos[1] = STALE;
        piece.m_serial[1] = STALE;
        EXPECT_EQ(piece.pushPosition(c.pos, 7), c.accepted ? 1 : 0);
        EXPECT_EQ(piece.m_nMoves, c.accepted ? 1 : 0);
        EXPECT_EQ(piece.m_curPos, c.accepted ? c.pos : 12);
        EXPECT_EQ(piece.m_pos[1], c.accepted ? c.pos : STALE);
        EXPECT_EQ(piece.m_serial[1], c.accepted ? 7 : STALE);
        EXPECT_EQ(piece.m_pos[0], 12);
        // Empties the history again, so that entry 1 is the one the next case's push would write.
        if (c.accepted) piece.popPosition(12);
    }
}

TEST_F(PushPopTest, PopRefusesSquaresOutOfRangeBeforeCheckingTheHistory) {
    piece.place(piece_id::WHITE_ROOK, 12);
    // An empty history would fail the consistency check; the range test comes first.
    EXPECT_EQ(piece.popPosition(64), 0);
    EXPECT_EQ(piece.popPosition(-2), 0);
    // Repeats the refusals with one move on record, which has to stay in place.
    piece.pushPosition(20, 1);
    EXPECT_EQ(piece.popPosition(64), 0);
    EXPECT_EQ(piece.popPosition(-2), 0);
    EXPECT_EQ(piece.m_nMoves, 1);
    EXPECT_EQ(piece.m_curPos, 20);
}

TEST_F(PushPopTest, RoundTripRestoresTheRecordAndLeavesStaleEntries) {
    piece.place(piece_id::WHITE_PAWN, 12);
    ASSERT_EQ(piece.pushPosition(20, 5), 1);
    ASSERT_EQ(piece.pushPosition(28, 7), 1);
    EXPECT_EQ(piece.m_nMoves, 2);
    EXPECT_EQ(piece.m_curPos, 28);
    EXPECT_EQ(piece.m_pos[1], 20);
    EXPECT_EQ(piece.m_serial[1], 5);
    EXPECT_EQ(piece.m_pos[2], 28);
    EXPECT_EQ(piece.m_serial[2], 7);

    // The argument is the square to go back to. With 12, 20 and 28 in the history, the first pop
    // names 20 and the second 12.
    EXPECT_EQ(piece.popPosition(20), 1);
    EXPECT_EQ(piece.m_nMoves, 1);
    EXPECT_EQ(piece.m_curPos, 20);
    EXPECT_EQ(piece.popPosition(12), 1);
    EXPECT_EQ(piece.m_nMoves, 0);
    EXPECT_EQ(piece.m_curPos, 12);
    EXPECT_EQ(piece.m_pos[0], 12);
    EXPECT_EQ(piece.m_serial[0], 0);
    EXPECT_TRUE(piece.m_alive);
    // A pop lowers the count but does not wipe the entry; a later push overwrites it.
    EXPECT_EQ(piece.m_pos[1], 20);
    EXPECT_EQ(piece.m_pos[2], 28);
}

TEST_F(PushPopTest, NoSquareCanBePushedAndPoppedBack) {
    piece.place(piece_id::WHITE_KNIGHT, 6);
    // -1 counts as a square in range, so a piece can leave the board and return through the
    // ordinary history.
    EXPECT_EQ(piece.pushPosition(-1, 3), 1);
    EXPECT_EQ(piece.m_curPos, -1);
    EXPECT_EQ(piece.popPosition(6), 1);
    EXPECT_EQ(piece.m_curPos, 6);
    EXPECT_EQ(piece.m_nMoves, 0);
}

using HistoryTest = PieceTest;

TEST_F(HistoryTest, Takes245MovesAndFillsTheLastEntryOfBothArrays) {
    piece.place(piece_id::WHITE_KING, 4);
    for (int32_t k = 1; k <= 245; ++k) {
        // Room is asked for before each push: it must still be there with 244 moves made and gone
        // with 245.
        ASSERT_TRUE(piece.hasHistoryRoom()) << k;
        ASSERT_EQ(piece.pushPosition(k % SQUARE_COUNT, k), 1) << k;
    }
    EXPECT_EQ(piece.m_nMoves, 245);
    // 245 % 64 is 53, so the last move ends on f7.
    EXPECT_EQ(piece.m_pos[245], 245 % SQUARE_COUNT);
    EXPECT_EQ(piece.m_serial[245], 245);
    EXPECT_EQ(piece.m_curPos, 245 % SQUARE_COUNT);
    EXPECT_FALSE(piece.hasHistoryRoom());
}

TEST_F(HistoryTest, FullHistoryPopsBackToTheStartSquare) {
    piece.place(piece_id::WHITE_KING, 4);
    pushMoves(piece, 245);
    // Each pop names the square one entry down: the first goes to 244 % 64 = 52, the last in this
    // loop to entry 1. The start square 4 does not follow the k % 64 pattern, so its pop stands
    // apart.
    for (int32_t k = 244; k >= 1; --k)
        ASSERT_EQ(piece.popPosition(k % SQUARE_COUNT), 1) << k;
    ASSERT_EQ(piece.popPosition(4), 1);
    EXPECT_EQ(piece.m_nMoves, 0);
    EXPECT_EQ(piece.m_curPos, 4);
    EXPECT_TRUE(piece.hasHistoryRoom());
}

}  // namespace
