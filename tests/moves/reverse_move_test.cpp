// Taking back a move whose destination is empty: a broken pairing of make and take-back.

#include "moves/moves_fixture.h"
#include "support/death_patterns.h"

namespace {

TEST_F(MovesTest, TakeBackOntoEmptyDestinationWithoutLogChangesNothing) {
    board.newGame();
    board.setLogFile(nullptr);
    const BoardState before = stateOf(board);
    const MoveWord word = withJail(typed("e2e4"), 3);
    MoveWord move = word;

    EXPECT_EQ(board.reverseMove(move), MOVE_ERR_INVALID_DST);
    EXPECT_EQ(move, word);
    EXPECT_TRUE(sameState(before, stateOf(board)));
}

using MovesDeathTest = MovesTest;

// With a log the broken pairing is reported there and then stops the engine.
TEST_F(MovesDeathTest, TakeBackOntoEmptyDestinationWithLogIsFatal) {
    board.newGame();
    MoveWord move = typed("e2e4");
    EXPECT_DEATH_IF_SUPPORTED(
        {
            board.setLogFile(stderr);
            board.reverseMove(move);
        },
        "^reverseMove - move error dst invalid\n"
        "Assertion failed: 0, file chessboard, line " +
            LINE_NUMBER + MESSAGE_END);
}

}  // namespace
