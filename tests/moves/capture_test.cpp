// Ordinary captures: the jail, the captured piece's record, and the king-capture flag.

#include "moves/moves_fixture.h"

namespace {

class CaptureTest : public MovesTest {
  protected:
    BoardBuilder builder{board};

    // Parks a piece in a jail slot, as an earlier capture would have left it.
    void jail(ChessPiece& piece, uint32_t slot) {
        board.m_board[piece.m_curPos] = nullptr;
        piece.m_alive = false;
        board.m_jail[slot] = &piece;
    }
};

TEST_F(CaptureTest, CapturedPieceGoesToLowestFreeSlotAndComesBack) {
    ChessPiece& rook = builder.put(piece_id::WHITE_ROOK, "d1");
    ChessPiece& knight = builder.put(piece_id::BLACK_KNIGHT, "d5");
    jail(builder.put(piece_id::BLACK_PAWN, "a7"), 0);
    jail(builder.put(piece_id::BLACK_PAWN, "b7"), 2);
    const BoardState before = stateOf(board);

    MoveWord move = typed("d1d5");
    ASSERT_EQ(make(move), MOVE_OK);
    EXPECT_EQ(moveJail(move), 1u);
    EXPECT_EQ(board.m_jail[1], &knight);
    EXPECT_FALSE(knight.m_alive);
    EXPECT_EQ(knight.m_curPos, squareNamed("d5"));  // a prisoner keeps its record
    EXPECT_EQ(knight.m_nMoves, 0);
    EXPECT_EQ(at("d5"), &rook);
    EXPECT_EQ(at("d1"), nullptr);
    EXPECT_FALSE(kingCaptured);

    ASSERT_EQ(board.reverseMove(move), MOVE_OK);
    EXPECT_EQ(moveJail(move), 1u);  // an ordinary capture keeps its slot in the word
    EXPECT_EQ(board.m_jail[1], nullptr);
    EXPECT_TRUE(knight.m_alive);
    EXPECT_EQ(at("d5"), &knight);
    EXPECT_EQ(at("d1"), &rook);
    EXPECT_TRUE(sameState(before, stateOf(board)));
    EXPECT_EQ(log.text(), "");
}

TEST_F(CaptureTest, NestedCapturesTakeSuccessiveSlotsAndUnwind) {
    builder.put(piece_id::WHITE_QUEEN, "d1");
    builder.put(piece_id::BLACK_ROOK, "d5");
    builder.put(piece_id::BLACK_BISHOP, "a4");
    const BoardState before = stateOf(board);

    MoveWord first = typed("d1d5");
    MoveWord second = typed("a4d1");
    ASSERT_EQ(make(first), MOVE_OK);
    ASSERT_EQ(make(second), MOVE_OK);
    EXPECT_EQ(moveJail(first), 0u);
    EXPECT_EQ(moveJail(second), NO_JAIL);  // d1 is empty once the queen has left

    MoveWord retake = typed("d5d1");
    ASSERT_EQ(make(retake), MOVE_OK);
    EXPECT_EQ(moveJail(retake), 1u);

    ASSERT_EQ(board.reverseMove(retake), MOVE_OK);
    ASSERT_EQ(board.reverseMove(second), MOVE_OK);
    ASSERT_EQ(board.reverseMove(first), MOVE_OK);
    EXPECT_TRUE(sameState(before, stateOf(board)));
}

struct FlagCase {
    const char* name;
    int32_t mover;
    int32_t victim;  // EMPTY: the move lands on an empty square
    bool kingTaken;
};

const FlagCase FLAG_CASES[] = {
    {"white takes the black king", piece_id::WHITE_ROOK, piece_id::BLACK_KING, true},
    {"black takes the white king", piece_id::BLACK_KNIGHT, piece_id::WHITE_KING, true},
    {"a pawn takes the king", piece_id::WHITE_PAWN, piece_id::BLACK_KING, true},
    {"a king takes the king", piece_id::BLACK_KING, piece_id::WHITE_KING, true},
    {"white takes the black queen", piece_id::WHITE_ROOK, piece_id::BLACK_QUEEN, false},
    {"black takes a white pawn", piece_id::BLACK_KNIGHT, piece_id::WHITE_PAWN, false},
    {"a king steps to an empty square", piece_id::WHITE_KING, piece_id::EMPTY, false},
};

// Each mover reaches e5 from its square on an otherwise empty board.
const char* startSquareFor(int32_t mover) {
    switch (mover) {
        case piece_id::WHITE_PAWN:
            return "d4";
        case piece_id::BLACK_KNIGHT:
            return "f7";
        default:
            return "e4";
    }
}

TEST(KingCaptureFlagTest, OnlyTakingAKingRaisesTheFlag) {
    for (const FlagCase& c : FLAG_CASES) {
        SCOPED_TRACE(c.name);
        Position board;
        BoardBuilder builder(board);
        builder.put(c.mover, startSquareFor(c.mover));
        if (c.victim != piece_id::EMPTY) builder.put(c.victim, "e5");
        MoveWord move = makeMoveWord(squareNamed(startSquareFor(c.mover)), squareNamed("e5"));
        bool kingCaptured = false;

        ASSERT_EQ(board.forwardMove(move, kingCaptured), MOVE_OK);
        EXPECT_EQ(kingCaptured, c.kingTaken);
    }
}

// The flag is the caller's to clear; the engine only ever raises it.
TEST_F(CaptureTest, FlagIsNeverCleared) {
    builder.put(piece_id::WHITE_ROOK, "a1");
    builder.put(piece_id::BLACK_PAWN, "a5");
    kingCaptured = true;

    MoveWord quiet = typed("a1a3");
    ASSERT_EQ(make(quiet), MOVE_OK);
    EXPECT_TRUE(kingCaptured);
    MoveWord capture = typed("a3a5");
    ASSERT_EQ(make(capture), MOVE_OK);
    EXPECT_TRUE(kingCaptured);
    MoveWord refused = typed("a5b6");
    ASSERT_EQ(make(refused), MOVE_ERR_INVALID_DST);
    EXPECT_TRUE(kingCaptured);
}

}  // namespace
