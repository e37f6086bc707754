// A copy of a position is the whole game: every member as the original holds it,
// its squares and jail pointing at its own pieces, so that it plays on, takes back
// and searches exactly as the original does, and outlives it.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "board/status.h"
#include "moves/board_state.h"
#include "robustness/board_consistency.h"
#include "search/engine.h"
#include "support/memory_stream.h"

namespace {

// A game with every kind of move: quiet moves and captures, double steps, en
// passant for both sides, a promotion to a queen and one to a knight (both with a
// capture) and castling on either wing. It ends in a double step beside a pawn.
constexpr const char* GAME[] = {"h2h4", "d7d5", "h4h5",  "d5d4",  "c2c4", "d4c3", "h5h6",
                                "c3b2", "h6g7", "b2a1q", "g7h8n", "b8c6", "e2e4", "c8g4",
                                "e4e5", "d8d5", "g1f3",  "e8c8",  "f1e2", "f7f5", "e5f6",
                                "g4f3", "e1g1", "e7e5",  "a2a3",  "e5e4", "d2d4"};

// The state of `board` with its squares and jail slots naming the records of
// `frame` at the same indices, so that a copy's state compares with its
// original's directly.
BoardState seenFrom(const Position& board, const Position& frame) {
    BoardState state = stateOf(board);
    auto moved = [&board, &frame](const ChessPiece* piece) -> const ChessPiece* {
        for (int32_t i = 0; i < 2 * PIECES_PER_SIDE; ++i) {
            if (piece == &pieceOfIndex(board, i)) return &pieceOfIndex(frame, i);
        }
        return piece;  // null, or a stranger that the comparison then shows
    };
    for (const ChessPiece*& square : state.squares)
        square = moved(square);
    for (const ChessPiece*& slot : state.jail)
        slot = moved(slot);
    return state;
}

// Every member of the copy as the original's, its pieces measured on its own
// board.
::testing::AssertionResult sameGame(const Position& original, const Position& copy) {
    const ::testing::AssertionResult board = sameState(stateOf(original), seenFrom(copy, original));
    if (!board) return board;
    const std::string fault = consistency::checkBoard(copy);
    if (!fault.empty()) return ::testing::AssertionFailure() << fault;
    for (int32_t i = 0; i < 2 * PIECES_PER_SIDE; ++i) {
        if (pieceOfIndex(copy, i).m_pDimension != &copy.m_dimension) {
            return ::testing::AssertionFailure() << pieceName(i) << " measures another board";
        }
    }
    if (copy.m_dimension != original.m_dimension) {
        return ::testing::AssertionFailure() << "m_dimension " << copy.m_dimension;
    }
    if (copy.ply() != original.ply()) return ::testing::AssertionFailure() << "ply " << copy.ply();
    if (copy.m_log != original.m_log) return ::testing::AssertionFailure() << "another log";
    if (copy.recordedMoves() != original.recordedMoves()) {
        return ::testing::AssertionFailure() << copy.recordedMoves() << " recorded moves";
    }
    for (int32_t i = 0; i < original.recordedMoves(); ++i) {
        if (copy.m_record[i] != original.m_record[i]) {
            return ::testing::AssertionFailure() << "recorded move " << i << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

class PositionCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        original().newGame();
        original().setLogFile(log.stream());
        for (const char* move : GAME)
            ASSERT_EQ(original().userMove(move), MOVE_OK) << move;
        copied().startEmptyGame();
        ASSERT_TRUE(copied().copyFrom(original()));
    }

    Position& original() { return originalEngine->position(); }
    Position& copied() { return copyEngine.position(); }

    MemoryStream log;
    std::unique_ptr<Engine> originalEngine = std::make_unique<Engine>();
    Engine copyEngine;
};

TEST_F(PositionCopy, TakesEveryMemberOfTheGame) {
    ASSERT_EQ(original().recordedMoves(), static_cast<int32_t>(std::size(GAME)));
    EXPECT_TRUE(sameGame(original(), copied()));
}

// The copy's pieces are its own: moves on one leave the other as it was.
TEST_F(PositionCopy, MovesOnTheCopyLeaveTheOriginalAlone) {
    const BoardState before = stateOf(original());
    ASSERT_EQ(copied().userMove("e4d3"), MOVE_OK);  // en passant, on the copy only
    EXPECT_TRUE(sameState(before, stateOf(original())));
    EXPECT_EQ(original().recordedMoves(), static_cast<int32_t>(std::size(GAME)));
}

// Both play the same reply and then take back the whole game, alike at every step.
TEST_F(PositionCopy, PlaysOnAndTakesBackAsTheOriginal) {
    for (Position* board : {&original(), &copied()})
        ASSERT_EQ(board->userMove("e4d3"), MOVE_OK);
    EXPECT_TRUE(sameGame(original(), copied()));
    while (original().takeBack()) {
        ASSERT_TRUE(copied().takeBack()) << original().recordedMoves() << " moves left";
        ASSERT_TRUE(sameGame(original(), copied())) << original().recordedMoves() << " moves left";
    }
    EXPECT_FALSE(copied().takeBack());
}

TEST_F(PositionCopy, SearchesAsTheOriginal) {
    constexpr uint32_t SEED = 5;
    for (Engine* engine : {originalEngine.get(), &copyEngine})
        engine->setMaxDepth(3);
    const MoveWord chosen = originalEngine->searcher().chooseMove(SEED);
    ASSERT_NE(chosen, 0u);
    EXPECT_EQ(copyEngine.searcher().chooseMove(SEED), chosen);
    EXPECT_EQ(copyEngine.searcher().movesConsidered(),
              originalEngine->searcher().movesConsidered());
    EXPECT_TRUE(sameGame(original(), copied()));
}

// Nothing of the copy points into the original: it plays on once that is gone.
TEST_F(PositionCopy, OutlivesTheOriginal) {
    const BoardState state = stateOf(copied());
    originalEngine.reset();
    ASSERT_EQ(copied().userMove("e4d3"), MOVE_OK);
    ASSERT_TRUE(copied().takeBack());
    EXPECT_TRUE(sameState(state, stateOf(copied())));
    EXPECT_EQ(consistency::checkBoard(copied()), "");
}

// A square or jail slot that points outside the original's own sets is refused.
TEST(PositionCopyRefusal, ASquareOrSlotOutsideTheSetsIsRefused) {
    ChessPiece stranger;
    for (const bool inJail : {false, true}) {
        Position original;
        original.newGame();
        (inJail ? original.m_jail[0] : original.m_board[squareAt(3, 3)]) = &stranger;
        Position copy;
        copy.startEmptyGame();
        EXPECT_FALSE(copy.copyFrom(original)) << (inJail ? "jail slot" : "square");
        (inJail ? original.m_jail[0] : original.m_board[squareAt(3, 3)]) = nullptr;
    }
}

}  // namespace
