// Cutting a best line to its real continuation: entries behind a mated or
// stalemated side were written by no subtree, and a king capture is no move.

#include <gtest/gtest.h>

#include <initializer_list>

#include "board/move_text.h"
#include "board/status.h"
#include "robustness/board_consistency.h"
#include "search/engine.h"
#include "search/principal_line.h"

namespace {

MoveWord word(const char* text) {
    MoveWord move = 0;
    parseMoveText(text, move);
    return move;
}

SearchLine lineOf(std::initializer_list<const char*> moves) {
    SearchLine line;
    line.score = 0;
    for (const char* text : moves)
        line.moves[line.length++] = word(text);
    return line;
}

class PrincipalLine : public ::testing::Test {
  protected:
    void play(std::initializer_list<const char*> moves) {
        board.newGame();
        int32_t ply = 0;
        for (const char* text : moves) {
            ASSERT_EQ(board.userMove(text), MOVE_OK) << text;
            ++ply;
        }
        board.setPly(ply);
    }

    uint32_t lengthOf(const SearchLine& line) {
        const consistency::Snapshot before(board);
        const uint32_t length = realLineLength(board, line);
        EXPECT_TRUE(consistency::Snapshot(board) == before) << "the replay changed the board";
        return length;
    }

    Position board;
};

TEST_F(PrincipalLine, AWholeLineStands) {
    play({"e2e4", "d7d5"});
    EXPECT_EQ(lengthOf(lineOf({"e4d5", "d8d5", "b1c3", "d5a5"})), 4u);
}

TEST_F(PrincipalLine, NothingFollowsAMate) {
    // Black mates; whatever the arrays hold behind it was left by another subtree,
    // even a move White could have made before the mate.
    play({"f2f3", "e7e5", "g2g4"});
    EXPECT_EQ(lengthOf(lineOf({"d8h4", "e2e4", "b8c6"})), 1u);
    EXPECT_EQ(lengthOf(lineOf({"d8h4", "h2h3"})), 1u);
}

TEST_F(PrincipalLine, TheLineStopsAtAMoveOfTheWrongSideOrNone) {
    play({"e2e4", "d7d5"});
    EXPECT_EQ(lengthOf(lineOf({"e4d5", "e2e3"})), 1u);  // a square without a piece
    EXPECT_EQ(lengthOf(lineOf({"e4d5", "d5d6"})), 1u);  // White's pawn on Black's turn
    EXPECT_EQ(lengthOf(lineOf({"d5e4"})), 0u);          // Black's move on White's turn
}

TEST_F(PrincipalLine, MovesTheFullRulesForbidAreCut) {
    // A move into check, one that stays in check, castling across an attacked square.
    play({"e2e4", "f7f6", "d1h5"});
    EXPECT_EQ(lengthOf(lineOf({"e8f7"})), 0u);
    EXPECT_EQ(lengthOf(lineOf({"g7g6", "h5g6", "a7a6"})), 2u);
    play({"e2e3", "b7b6", "g1f3", "c8a6", "g2g3", "a6b5", "f1g2", "b5a6"});
    EXPECT_EQ(lengthOf(lineOf({"e1g1"})), 0u);
    EXPECT_EQ(lengthOf(lineOf({"e1f1", "a6f1"})), 0u);
}

}  // namespace
