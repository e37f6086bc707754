#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "oracle/equivalence.h"
#include "oracle/reference_search.h"
#include "search/tree_walk.h"
#include "support/board_builder.h"

// The engine's search against the plain reference: for every position, depth and
// seed both must choose the same move with the same counts, lines, output, random
// draws and final board.

namespace oracle {
namespace {

constexpr uint32_t DEEPEST_FAST_DEPTH = 4;
// Depth 4 walks up to a few million moves per search; fewer seeds keep it quick.
constexpr size_t SEEDS_AT_DEEPEST = 3;

class TwinBoards {
  public:
    explicit TwinBoards(const TestPosition& position) {
        m_setUpFault = setUp(engine, position);
        if (m_setUpFault.empty()) m_setUpFault = setUp(reference, position);
        fillStaleLines(engine);
        fillStaleLines(reference);
    }
    const std::string& setUpFault() const { return m_setUpFault; }

    void setDepth(uint32_t depth) {
        engine.setMaxDepth(static_cast<int32_t>(depth));
        reference.setMaxDepth(static_cast<int32_t>(depth));
    }

    Engine engine;
    Engine reference;

  private:
    std::string m_setUpFault;
};

size_t seedCount(uint32_t depth) {
    return depth >= DEEPEST_FAST_DEPTH ? SEEDS_AT_DEEPEST : testSeeds().size();
}

class SearchEquivalence : public ::testing::TestWithParam<TestPosition> {};

TEST_P(SearchEquivalence, ThinkMatchesTheReference) {
    for (uint32_t depth = 1; depth <= DEEPEST_FAST_DEPTH; ++depth) {
        for (size_t s = 0; s < seedCount(depth); ++s) {
            const uint32_t seed = testSeeds()[s];
            SCOPED_TRACE("depth " + std::to_string(depth) + ", seed " + std::to_string(seed));
            TwinBoards twins(GetParam());
            ASSERT_EQ(twins.setUpFault(), "");
            twins.setDepth(depth);
            ASSERT_TRUE(TreeWalk::suits(twins.engine.searcher())) << "the fast walk would not run";
            const SearchOutcome expected =
                thinkOn(twins.reference, Implementation::Reference, seed);
            const SearchOutcome actual = thinkOn(twins.engine, Implementation::Optimised, seed);
            ASSERT_TRUE(sameOutcome(expected, actual));
        }
    }
}

TEST_P(SearchEquivalence, RootSearchReturnsTheSameMoveWord) {
    for (uint32_t depth = 1; depth < DEEPEST_FAST_DEPTH; ++depth) {
        for (const uint32_t seed : testSeeds()) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", seed " + std::to_string(seed));
            TwinBoards twins(GetParam());
            ASSERT_EQ(twins.setUpFault(), "");
            twins.setDepth(depth);
            const SearchOutcome expected =
                searchOn(twins.reference, Implementation::Reference, seed);
            const SearchOutcome actual = searchOn(twins.engine, Implementation::Optimised, seed);
            ASSERT_TRUE(sameOutcome(expected, actual));
        }
    }
}

// A second search on the same board starts from the line arrays the first one
// left, so stale entries of a real search get copied too.
TEST_P(SearchEquivalence, SuccessiveSearchesMatchTheReference) {
    TwinBoards twins(GetParam());
    ASSERT_EQ(twins.setUpFault(), "");
    for (uint32_t depth = 3; depth >= 1; --depth) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        twins.setDepth(depth);
        for (const uint32_t seed : {5u, 6u}) {
            const SearchOutcome expected =
                searchOn(twins.reference, Implementation::Reference, seed);
            const SearchOutcome actual = searchOn(twins.engine, Implementation::Optimised, seed);
            ASSERT_TRUE(sameOutcome(expected, actual));
        }
    }
}

// A search may start below the root, at any ply up to the last: it then returns the
// node's value and leaves its line in the line arrays. Odd plies minimise, and a ply
// at or past the depth limit scores nothing deeper.
TEST_P(SearchEquivalence, SearchBelowTheRootMatchesTheReference) {
    constexpr uint32_t DEPTH = 3;
    for (uint32_t ply = 1; ply <= DEPTH; ++ply) {
        SCOPED_TRACE("ply " + std::to_string(ply));
        TwinBoards twins(GetParam());
        ASSERT_EQ(twins.setUpFault(), "");
        twins.setDepth(DEPTH);
        const SearchOutcome expected = searchOn(twins.reference, Implementation::Reference, 9, ply);
        const SearchOutcome actual = searchOn(twins.engine, Implementation::Optimised, 9, ply);
        ASSERT_TRUE(sameOutcome(expected, actual));
    }
}

// A stop flag that stays clear changes nothing.
TEST_P(SearchEquivalence, ClearStopFlagChangesNothing) {
    for (uint32_t depth = 1; depth < DEEPEST_FAST_DEPTH; ++depth) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        TwinBoards twins(GetParam());
        ASSERT_EQ(twins.setUpFault(), "");
        twins.setDepth(depth);
        const std::atomic<bool> clear{false};
        twins.engine.searcher().setStopFlag(&clear);
        const SearchOutcome expected = thinkOn(twins.reference, Implementation::Reference, 17);
        const SearchOutcome actual = thinkOn(twins.engine, Implementation::Optimised, 17);
        ASSERT_TRUE(sameOutcome(expected, actual));
        EXPECT_FALSE(twins.engine.searcher().wasStopped());
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, SearchEquivalence,
                         ::testing::ValuesIn(positionsUnderBothRules()), positionTestName);

// Hand-made states that no game reaches: the engine searches them the plain way and
// must still agree with the reference, diagnostics included.
struct OddBoard {
    const char* name;
    void (*spoil)(Position& board);
};

constexpr OddBoard ODD_BOARDS[] = {
    {"a live pawn missing from its square",
     [](Position& board) { board.m_board[squareNamed("f7")] = nullptr; }},
    {"a captured knight left on its square",
     [](Position& board) { board.m_board[squareNamed("g1")]->m_alive = false; }},
    {"a black queen in the white set",
     [](Position& board) { board.m_board[squareNamed("d1")]->m_type = piece_id::BLACK_QUEEN; }},
};

TEST(SearchEquivalenceGames, OddBoardsMatchTheReference) {
    const TestPosition start{"open game", "e2e4 e7e6 d2d4 d7d5", nullptr, 4};
    for (const OddBoard& odd : ODD_BOARDS) {
        for (uint32_t depth = 1; depth <= 3; ++depth) {
            SCOPED_TRACE(std::string(odd.name) + ", depth " + std::to_string(depth));
            TwinBoards twins(start);
            ASSERT_EQ(twins.setUpFault(), "");
            twins.setDepth(depth);
            odd.spoil(twins.engine.position());
            odd.spoil(twins.reference.position());
            ASSERT_FALSE(TreeWalk::suits(twins.engine.searcher()));
            const SearchOutcome expected = thinkOn(twins.reference, Implementation::Reference, 21);
            const SearchOutcome actual = thinkOn(twins.engine, Implementation::Optimised, 21);
            ASSERT_TRUE(sameOutcome(expected, actual));
        }
    }
}

// Games the engine plays against itself: each move is searched on both boards, so
// the positions come from the search itself, with every capture, promotion and
// castling it finds along the way.
struct SelfPlay {
    const char* start;
    uint32_t depth;
    int32_t plies;
    uint32_t seed;
};

constexpr SelfPlay SELF_PLAY_GAMES[] = {
    {"", 1, 60, 3},
    {"", 2, 60, 11},
    {"", 2, 60, 4242},
    {"", 3, 30, 99},
    {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", 3, 30, 2024},
    {"d2d4 d7d5 c2c4 d5c4 e2e4 e7e5", 2, 80, 77},
    {"", 4, 8, 31337},
};

TEST(SearchEquivalenceGames, SelfPlayMatchesTheReference) {
    for (const SelfPlay& game : SELF_PLAY_GAMES) {
        const TestPosition start{"self-play", game.start, nullptr, countMoves(game.start)};
        TwinBoards twins(start);
        ASSERT_EQ(twins.setUpFault(), "");
        twins.setDepth(game.depth);
        for (int32_t ply = start.ply; ply < start.ply + game.plies; ++ply) {
            SCOPED_TRACE("depth " + std::to_string(game.depth) + ", seed " +
                         std::to_string(game.seed) + ", ply " + std::to_string(ply));
            twins.engine.position().setPly(ply);
            twins.reference.position().setPly(ply);
            const uint32_t seed = game.seed + static_cast<uint32_t>(ply);
            const SearchOutcome expected =
                thinkOn(twins.reference, Implementation::Reference, seed);
            const SearchOutcome actual = thinkOn(twins.engine, Implementation::Optimised, seed);
            ASSERT_TRUE(sameOutcome(expected, actual));
            if (actual.gameOver) break;
        }
    }
}

// Without a diagnostics stream nothing is written, and the search is otherwise the same.
TEST(SearchEquivalenceGames, SilentSearchMatchesTheReference) {
    const TestPosition& position = testPositions()[3];
    TwinBoards twins(position);
    ASSERT_EQ(twins.setUpFault(), "");
    twins.setDepth(3);
    const int32_t engineResult = twins.engine.searcher().thinkSeeded(8);
    const int32_t referenceResult = referenceThinkSeeded(twins.reference, 8);
    EXPECT_TRUE(sameOutcome(outcomeOf(twins.reference, referenceResult, ""),
                            outcomeOf(twins.engine, engineResult, "")));
}

}  // namespace
}  // namespace oracle
