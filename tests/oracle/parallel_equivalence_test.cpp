#include <gtest/gtest.h>

#include <string>

#include "board/move_text.h"
#include "oracle/parallel_equivalence.h"

// The parallel search against the sequential walk over the oracle's positions and
// seeds: chosen move, move count, best lines, thinking output, random state, line
// arrays and board must all be the same at every thread count.

namespace oracle {
namespace {

constexpr uint32_t DEEPEST_UNIT_DEPTH = 4;
constexpr size_t SEEDS_AT_DEEPEST = 3;

class ParallelEquivalence : public ::testing::TestWithParam<TestPosition> {};

TEST_P(ParallelEquivalence, ThinkMatchesOneThread) {
    for (uint32_t depth = 1; depth <= DEEPEST_UNIT_DEPTH; ++depth) {
        const size_t seeds = depth == DEEPEST_UNIT_DEPTH ? SEEDS_AT_DEEPEST : testSeeds().size();
        for (size_t s = 0; s < seeds; ++s) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", seed " +
                         std::to_string(testSeeds()[s]));
            expectThinkAlike(GetParam(), depth, testSeeds()[s]);
        }
    }
}

// The root search alone returns the chosen move word, its capture and promotion
// marks included.
TEST_P(ParallelEquivalence, RootSearchMatchesOneThread) {
    for (const uint32_t depth : {3u, 4u}) {
        for (const uint32_t seed : {2u, 65536u}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", seed " + std::to_string(seed));
            auto search = [seed](Engine& board) {
                return searchOn(board, Implementation::Optimised, seed);
            };
            const SearchOutcome expected = outcomeAt(GetParam(), depth, 1, search);
            for (const uint32_t threads : PARALLEL_THREAD_COUNTS) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                ASSERT_TRUE(sameOutcome(expected, outcomeAt(GetParam(), depth, threads, search)));
            }
        }
    }
}

// Each search starts from the line arrays the one before left, so entries of a
// real search are carried into the next one's lines.
TEST_P(ParallelEquivalence, SuccessiveSearchesMatchOneThread) {
    Engine single;
    Engine parallel;
    ASSERT_EQ(setUp(single, GetParam()), "");
    ASSERT_EQ(setUp(parallel, GetParam()), "");
    for (const uint32_t depth : {4u, 3u, 4u}) {
        for (const uint32_t seed : {5u, 6u}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", seed " + std::to_string(seed));
            single.setMaxDepth(static_cast<int32_t>(depth));
            parallel.setMaxDepth(static_cast<int32_t>(depth));
            SearchOutcome expected;
            {
                const ThreadSetting setting(single, 1);
                expected = searchOn(single, Implementation::Optimised, seed);
            }
            const ThreadSetting setting(parallel, 3);
            ASSERT_TRUE(sameOutcome(expected, searchOn(parallel, Implementation::Optimised, seed)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, ParallelEquivalence,
                         ::testing::ValuesIn(positionsUnderBothRules()), positionTestName);

// After 1.f3 e5 2.g4 Black mates at once, so at depth 3 most replies to most
// moves find no candidate, and the best lines carry entries that earlier subtrees
// left in the line arrays.
TEST(ParallelEquivalenceLines, StaleEntriesFromEarlierSubtrees) {
    const TestPosition position{"before the fool's mate", "f2f3 e7e5 g2g4", nullptr, 3};
    for (uint32_t depth = 3; depth <= 5; ++depth) {
        for (const uint32_t seed : testSeeds()) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", seed " + std::to_string(seed));
            expectThinkAlike(position, depth, seed);
        }
    }
}

// The moves of a line as text, captures marked.
std::string lineText(const LineRecord& line) {
    std::string text;
    for (const uint32_t move : line.moves)
        text += std::string(text.empty() ? "" : " ") + moveToText(move, true).c_str();
    return text;
}

// The line of the move played, which UCI shows first, is one thread's too: in this
// Italian game four threads once left it with entries of subtrees that the split
// never searched again from their exact draws.
TEST(ParallelEquivalenceLines, ChosenLineMatchesOneThread) {
    const TestPosition italian{
        "Italian",
        "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d3 d7d6 e1g1 e8g8 a2a4 a7a6 f1e1 c8g4", nullptr,
        16};
    auto think = [](Engine& board) { return thinkOn(board, Implementation::Optimised, 20240601u); };
    const SearchOutcome expected = outcomeAt(italian, 5, 1, think);
    const SearchOutcome actual = outcomeAt(italian, 5, 4, think);
    EXPECT_EQ(lineText(actual.chosenLine), lineText(expected.chosenLine));
    EXPECT_TRUE(sameOutcome(expected, actual));
}

// Sparse boards where the split chases stale lines (see StaleLineCase), the first
// with one subtree's lines standing under another's.
constexpr StaleLineCase STALE_LINE_CASES[] = {
    {"5R2/2P5/7q/5k1K/8/3N2P1/3b3p/4B3 b - - 0 1", 5, 2760332578u},
    {"8/8/8/1p3b2/4K3/1P6/1k6/8 b - - 0 1", 4, 2677846384u},
    {"8/4pB2/3B4/2P5/4k3/3K1P2/8/8 w - - 0 1", 4, 3905565655u},
    {"8/5p2/5pb1/6K1/5P2/8/3k4/1b6 w - - 0 1", 5, 1797743116u},
};

TEST(ParallelEquivalenceLines, StaleLinesAreChasedToTheReference) {
    for (const StaleLineCase& c : STALE_LINE_CASES)
        expectStaleLinesChased(c);
}

// A move budget stops the walk at a point of its own order: such a search stays on
// one thread and stops where the sequential walk stops.
TEST(ParallelEquivalenceLines, MoveBudgetKeepsToOneThread) {
    const TestPosition& position = testPositions().front();
    auto budgeted = [](Engine& board) {
        board.searcher().setMoveBudget(100000);
        SearchOutcome outcome = searchOn(board, Implementation::Optimised, 3);
        EXPECT_TRUE(board.searcher().wasStopped());
        return outcome;
    };
    const SearchOutcome expected = outcomeAt(position, 5, 1, budgeted);
    Engine board;
    ThreadSetting setting(board, 4);
    ASSERT_EQ(setUp(board, position), "");
    fillStaleLines(board);
    board.setMaxDepth(5);
    ASSERT_TRUE(sameOutcome(expected, budgeted(board)));
    EXPECT_EQ(board.searcher().splitReport().threads, 0u);
}

// Games from the search's own moves: every position along them, on both boards.
TEST(ParallelEquivalenceLines, SelfPlayMatchesOneThread) {
    constexpr uint32_t DEPTH = 4;
    Engine single;
    Engine parallel;
    single.newGame();
    parallel.newGame();
    single.setMaxDepth(DEPTH);
    parallel.setMaxDepth(DEPTH);
    for (int32_t ply = 0; ply < 16; ++ply) {
        SCOPED_TRACE("ply " + std::to_string(ply));
        single.position().setPly(ply);
        parallel.position().setPly(ply);
        const uint32_t seed = 1000u + static_cast<uint32_t>(ply);
        SearchOutcome expected;
        {
            const ThreadSetting setting(single, 1);
            expected = thinkOn(single, Implementation::Optimised, seed);
        }
        const ThreadSetting setting(parallel, 8);
        const SearchOutcome actual = thinkOn(parallel, Implementation::Optimised, seed);
        ASSERT_TRUE(sameOutcome(expected, actual));
        if (actual.gameOver) break;
    }
}

}  // namespace
}  // namespace oracle
