#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/tree_walk.h"
#include "search_fixture.h"

// A budget of moves considered cuts a search short exactly where a stop flag would:
// every move taken back, none played. A budget the search stays within changes
// nothing, and a budget of 0 means none.

namespace {

using namespace search_test;

// A live pawn missing from its square, so the plain search runs instead of the walk.
void spoiledBoard(Position& board) {
    openingWithCaptures(board);
    board.m_board[squareNamed("f7")] = nullptr;
}

struct BudgetCase {
    const char* name;
    void (*setUpPosition)(Position& board);
    bool fastWalk;
};

const BudgetCase BUDGET_CASES[] = {
    {"Walk", openingWithCaptures, true},
    {"PlainSearch", spoiledBoard, false},
};

class MoveBudget : public testing::TestWithParam<BudgetCase> {
  protected:
    void SetUp() override {
        GetParam().setUpPosition(m_board.position());
        ASSERT_EQ(TreeWalk::suits(m_board.searcher()), GetParam().fastWalk);
    }

    // The move, count and draws of a think at `depth` under `budget`.
    std::string thinkUnder(int64_t budget, uint32_t depth) {
        m_board.searcher().setMoveBudget(budget);
        prepare(m_board, true, depth);
        m_board.searcher().thinkSeeded(7);
        return std::string(m_board.getMoveText()) + " " +
               m_board.searcher().movesConsidered().decimal().text + " " +
               std::to_string(m_board.searcher().tieBreakState());
    }

    Engine m_board;
};

TEST_P(MoveBudget, UsedUpBudgetStopsThinkWithoutAMove) {
    const std::string before = describeState(m_board);
    char textBefore[MOVE_TEXT_SIZE];
    std::memcpy(textBefore, m_board.searcher().getMoveText(), sizeof textBefore);
    for (const int64_t budget : {1, 40, 3000}) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        thinkUnder(budget, 4);
        EXPECT_TRUE(m_board.searcher().wasStopped());
        EXPECT_FALSE(m_board.isGameOver());
        EXPECT_EQ(describeState(m_board), before);
        EXPECT_EQ(std::memcmp(m_board.searcher().getMoveText(), textBefore, sizeof textBefore), 0);
    }
}

TEST_P(MoveBudget, BudgetNotReachedOrZeroChangesNothing) {
    const std::string unlimited = thinkUnder(0, 3);
    EXPECT_FALSE(m_board.searcher().wasStopped());
    const int64_t needed = static_cast<int64_t>(m_board.searcher().movesConsidered().low());
    ASSERT_EQ(m_board.takeBack(), true);

    for (const int64_t budget : {needed + 1, int64_t{1} << 40, int64_t{-5}, int64_t{0}}) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        EXPECT_EQ(thinkUnder(budget, 3), unlimited);
        EXPECT_FALSE(m_board.searcher().wasStopped());
        ASSERT_EQ(m_board.takeBack(), true);
    }
}

INSTANTIATE_TEST_SUITE_P(Searches, MoveBudget, testing::ValuesIn(BUDGET_CASES),
                         [](const testing::TestParamInfo<BudgetCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
