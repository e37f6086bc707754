#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "search/tree_walk.h"
#include "search/walk_access.h"
#include "search_fixture.h"
#include "support/thread_setting.h"

// A search stopped through the board's stop flag takes back every move it made and
// plays none; a flag that stays clear changes nothing.

namespace {

using namespace search_test;

using SetUp = void (*)(Position& board);

void initial(Position& board) {
    board.newGame();
}
void specialMoves(Position& board) {
    setUp(board, SPECIAL_MOVES);
}
// A live pawn missing from its square: a state the fast walk is not written for, so
// the plain search runs.
void spoiledBoard(Position& board) {
    openingWithCaptures(board);
    board.m_board[squareNamed("f7")] = nullptr;
}

struct StopCase {
    const char* name;
    SetUp setUpPosition;
    bool fastWalk;
    // Deep enough that the search is still running when another thread stops it;
    // a search that ignored the flag would end with a move made.
    uint32_t deepDepth;
};

const StopCase STOP_CASES[] = {
    {"Initial", initial, true, 7},
    {"SpecialMoves", specialMoves, true, 6},
    {"OpeningWithCaptures", openingWithCaptures, true, 7},
    {"PlainSearch", spoiledBoard, false, 5},
};

class StopFlag : public testing::TestWithParam<StopCase> {
  protected:
    void SetUp() override {
        GetParam().setUpPosition(m_board.position());
        m_board.setLogFile(m_log.stream());
        ASSERT_EQ(TreeWalk::suits(m_board.searcher()), GetParam().fastWalk);
        m_before = describeState(m_board);
        std::memcpy(m_textBefore, WalkAccess::of(m_board.searcher()).m_moveText,
                    sizeof m_textBefore);
    }
    void TearDown() override { m_board.setLogFile(nullptr); }

    // think was cut short: no move, no thinking, the board as it was.
    void expectStoppedWithoutMove() {
        EXPECT_TRUE(m_board.searcher().wasStopped());
        EXPECT_FALSE(m_board.isGameOver());
        EXPECT_EQ(describeState(m_board), m_before);
        EXPECT_EQ(std::memcmp(m_board.searcher().getMoveText(), m_textBefore, sizeof m_textBefore),
                  0);
        // The plain search's diagnostics about the spoiled board may show, the
        // thinking may not.
        EXPECT_EQ(m_log.text().find("moves considered"), std::string::npos);
    }

    Engine m_board;
    MemoryStream m_log;
    std::string m_before;
    char m_textBefore[MOVE_TEXT_SIZE];
};

// The sequential walk, and the search split over several threads.
constexpr uint32_t THREAD_COUNTS[] = {1, 4};

TEST_P(StopFlag, FlagSetBeforehandStopsThinkAtOnce) {
    for (const uint32_t threads : THREAD_COUNTS) {
        const ThreadSetting setting(m_board, threads);
        for (const uint32_t depth : {1u, 2u, 3u, GetParam().deepDepth}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, depth " + std::to_string(depth));
            std::atomic<bool> stop{true};
            m_board.searcher().setStopFlag(&stop);
            prepare(m_board, true, depth);
            m_board.searcher().thinkSeeded(5);
            expectStoppedWithoutMove();
        }
    }
}

TEST_P(StopFlag, FlagSetBeforehandStopsTheSearch) {
    std::atomic<bool> stop{true};
    m_board.searcher().setStopFlag(&stop);
    prepare(m_board, true, 4);
    bool kingCaptured = false;
    m_board.searcher().search(kingCaptured);
    EXPECT_TRUE(m_board.searcher().wasStopped());
    EXPECT_FALSE(m_board.isGameOver());
    EXPECT_EQ(describeState(m_board), m_before);
}

TEST_P(StopFlag, FlagSetByAnotherThreadStopsThink) {
    for (const uint32_t threads : THREAD_COUNTS) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const ThreadSetting setting(m_board, threads);
        std::atomic<bool> stop{false};
        m_board.searcher().setStopFlag(&stop);
        prepare(m_board, true, GetParam().deepDepth);
        // The pause only makes it likely that the search is well under way; the
        // outcome is the same whenever the flag arrives.
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            stop.store(true);
        });
        m_board.searcher().thinkSeeded(5);
        stopper.join();
        expectStoppedWithoutMove();
    }
}

// After a stop, the next search with the flag clear runs in full and plays what a
// board that was never stopped plays.
TEST_P(StopFlag, SearchAfterAStopRunsInFull) {
    std::atomic<bool> stop{true};
    m_board.searcher().setStopFlag(&stop);
    prepare(m_board, true, 3);
    m_board.searcher().thinkSeeded(5);
    ASSERT_TRUE(m_board.searcher().wasStopped());
    stop.store(false);
    m_board.searcher().thinkSeeded(5);

    Engine fresh;
    GetParam().setUpPosition(fresh.position());
    prepare(fresh, true, 3);
    fresh.searcher().thinkSeeded(5);
    EXPECT_FALSE(m_board.searcher().wasStopped());
    EXPECT_STREQ(m_board.getMoveText(), fresh.getMoveText());
    EXPECT_EQ(m_board.searcher().movesConsidered(), fresh.searcher().movesConsidered());
    EXPECT_EQ(m_board.searcher().tieBreakState(), fresh.searcher().tieBreakState());
}

INSTANTIATE_TEST_SUITE_P(Positions, StopFlag, testing::ValuesIn(STOP_CASES),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
