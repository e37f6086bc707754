#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oracle/cache_equivalence.h"
#include "search/node_key.h"

namespace oracle {
namespace {

constexpr uint32_t DEEPEST_UNIT_DEPTH = 4;

std::vector<uint32_t> seedsAt(uint32_t depth) {
    if (depth < DEEPEST_UNIT_DEPTH) return {0u, 7u, 65536u, 4294967295u};
    return {1700000000u, 12345u};
}

class CacheEquivalence : public ::testing::TestWithParam<TestPosition> {};

TEST_P(CacheEquivalence, ThinkMatchesTheUncachedWalk) {
    for (uint32_t depth = 1; depth <= DEEPEST_UNIT_DEPTH; ++depth)
        expectCachedThinkAlike(GetParam(), depth, seedsAt(depth));
}

INSTANTIATE_TEST_SUITE_P(Positions, CacheEquivalence,
                         ::testing::ValuesIn(positionsUnderBothRules()), positionTestName);

// Where most replies find no candidate, nodes copy line entries that earlier
// subtrees left, which a subtree from the table did not write.
const TestPosition STALE_LINE_POSITIONS[] = {
    {"before the fool's mate", "f2f3 e7e5 g2g4", nullptr, 3},
    {"sparse, Black", nullptr, nullptr, 1, "5R2/2P5/7q/5k1K/8/3N2P1/3b3p/4B3 b - - 0 1"},
};

TEST(CacheEquivalenceLines, StaleEntriesFromEarlierSubtrees) {
    for (const TestPosition& position : STALE_LINE_POSITIONS) {
        SCOPED_TRACE(position.name);
        for (uint32_t depth = 3; depth <= 4; ++depth)
            expectCachedThinkAlike(position, depth, {0u, 2760332578u, 4000000000u});
    }
}

// There a node copies entries that a subtree from the table left unwritten, so some
// searches cannot vouch for their lines and run again without the table: the
// outcome is still the uncached walk's.
TEST(CacheEquivalenceLines, UnsureLinesRunTheSearchAgain) {
    struct Search {
        const TestPosition* position;
        uint32_t depth;
        uint32_t seed;
        SearchOutcome expected;
    };
    std::vector<Search> searches;
    for (const TestPosition& position : STALE_LINE_POSITIONS) {
        for (uint32_t depth = 3; depth <= 4; ++depth) {
            for (const uint32_t seed : {0u, 2760332578u, 4000000000u})
                searches.push_back(
                    {&position, depth, seed, uncachedThinkAt(position, depth, seed)});
        }
    }
    TranspositionTable table;
    table.resize(DEFAULT_TABLE_BYTES);
    uint64_t reruns = 0;
    for (const Search& search : searches) {
        Engine board;
        const TableLoan loan(table, board);
        ASSERT_EQ(setUp(board, *search.position), "");
        fillStaleLines(board);
        board.setMaxDepth(static_cast<int32_t>(search.depth));
        ASSERT_TRUE(
            sameOutcome(search.expected, thinkOn(board, Implementation::Optimised, search.seed)));
        reruns += board.searcher().uncachedReruns();
    }
    EXPECT_GT(reruns, 0u);
}

// think along a game, the table kept from move to move, against a twin board without
// it: the entries of one search meet the next one's nodes.
void expectGameAlike(uint32_t depth, uint32_t plies, uint32_t threads) {
    Engine cached;
    Engine plain;
    for (Engine* board : {&cached, &plain}) {
        board->newGame();
        board->setMaxDepth(static_cast<int32_t>(depth));
    }
    std::vector<SearchOutcome> expected;
    for (uint32_t ply = 0; ply < plies && (expected.empty() || !expected.back().gameOver); ++ply) {
        plain.position().setPly(static_cast<int32_t>(ply));
        expected.push_back(thinkOn(plain, Implementation::Optimised, 77u + ply));
    }
    cached.table().resize(DEFAULT_TABLE_BYTES);
    const ThreadSetting setting(cached, threads);
    for (uint32_t ply = 0; ply < expected.size(); ++ply) {
        SCOPED_TRACE("ply " + std::to_string(ply) + ", " + std::to_string(threads) + " threads");
        cached.position().setPly(static_cast<int32_t>(ply));
        ASSERT_TRUE(
            sameOutcome(expected[ply], thinkOn(cached, Implementation::Optimised, 77u + ply)));
    }
}

// A UCI search deepens one ply at a time on one position, the table kept between.
void expectDeepeningAlike(const TestPosition& position, uint32_t deepest, uint32_t threads) {
    Engine cached;
    Engine plain;
    ASSERT_EQ(setUp(cached, position), "");
    ASSERT_EQ(setUp(plain, position), "");
    std::vector<SearchOutcome> expected;
    for (uint32_t depth = 1; depth <= deepest; ++depth) {
        plain.setMaxDepth(static_cast<int32_t>(depth));
        expected.push_back(searchOn(plain, Implementation::Optimised, 5u));
    }
    cached.table().resize(DEFAULT_TABLE_BYTES);
    const ThreadSetting setting(cached, threads);
    for (uint32_t depth = 1; depth <= deepest; ++depth) {
        SCOPED_TRACE("depth " + std::to_string(depth) + ", " + std::to_string(threads) +
                     " threads");
        cached.setMaxDepth(static_cast<int32_t>(depth));
        ASSERT_TRUE(
            sameOutcome(expected[depth - 1], searchOn(cached, Implementation::Optimised, 5u)));
    }
}

TEST(CacheEquivalenceGames, SuccessiveMovesOfOneGame) {
    expectGameAlike(4, 12, 1);
    expectGameAlike(4, 8, 3);
}

TEST(CacheEquivalenceGames, DeepeningOnePosition) {
    for (const uint32_t threads : {1u, 8u}) {
        expectDeepeningAlike(testPositions().front(), 5, threads);
        expectDeepeningAlike(testPositions()[10], 4, threads);
    }
}

}  // namespace
}  // namespace oracle

namespace oracle {
namespace {

// The full-history board with short histories: the same squares, no piece about to
// freeze.
void buildShortHistory(Position& board) {
    buildHistoryBoard(board, 2, 2, 2);
}

void buildFullHistory(Position& board) {
    buildHistoryBoard(board, MAX_HISTORY - 2, MAX_HISTORY - 1, MAX_HISTORY - 2);
}

struct Search {
    TestPosition position;
    uint32_t depth;
};

// Searches, one after the other on one table, whose nodes differ in one part of the
// key only: the later ones find the earlier ones' entries, and must not take them.
struct KeyScenario {
    const char* name;
    uint32_t part;
    std::vector<Search> searches;
};

const TestPosition KINGS_AND_ROOK{"kings and a rook", nullptr, nullptr, 0,
                                  "8/8/8/4k3/8/8/8/4K2R w - - 0 1"};

const TestPosition KINGS_AND_ROOK_LEAF{
    "kings and a rook, leaf rule",    nullptr,         nullptr, 0,
    "8/8/8/4k3/8/8/8/4K2R w - - 0 1", SearchRule::LEAF};

const TestPosition KINGS_AND_PAWN{"kings and a pawn", nullptr, nullptr, 0,
                                  "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1"};

const std::vector<KeyScenario>& keyScenarios() {
    static const std::vector<KeyScenario> scenarios = {
        {"a bishop on another square",
         node_key::PLACEMENT,
         {{{"", nullptr, nullptr, 0, "4k3/8/8/8/8/8/2B5/4K3 w - - 0 1"}, 4},
          {{"", nullptr, nullptr, 0, "4k3/8/8/8/8/2B5/8/4K3 w - - 0 1"}, 4}}},
        {"castling rights",
         node_key::UNMOVED,
         {{{"", nullptr, nullptr, 0, "r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1"}, 4},
          {{"", nullptr, nullptr, 0, "r3k2r/p6p/8/8/8/8/P6P/R3K2R w - - 0 1"}, 4}}},
        {"an en passant chance",
         node_key::EN_PASSANT,
         {{{"", nullptr, nullptr, 0, "r3k2r/8/8/2pP4/8/8/8/R3K2R w - c6 0 1"}, 4},
          {{"", nullptr, nullptr, 0, "r3k2r/8/8/2pP4/8/8/8/R3K2R w - - 0 1"}, 4}}},
        {"histories about to fill",
         node_key::ROOM,
         {{{"short histories", nullptr, buildShortHistory, 0}, 4},
          {{"full histories", nullptr, buildFullHistory, 0}, 4}}},
        {"deeper searches", node_key::DEPTH, {{KINGS_AND_ROOK, 4}, {KINGS_AND_ROOK, 5}}},
        // Kings that step out and back reach the same nodes two plies further down,
        // where an odd number of plies below them leans one point more.
        {"the same remaining depth further down",
         node_key::PLY,
         {{KINGS_AND_PAWN, 5}, {KINGS_AND_PAWN, 7}}},
        {"the other side to move",
         node_key::SIDES,
         {{testPositions()[0], 4}, {testPositions()[1], 4}}},
        {"the other rule", node_key::RULE, {{KINGS_AND_ROOK, 4}, {KINGS_AND_ROOK_LEAF, 4}}},
    };
    return scenarios;
}

// The searches of a scenario on one fresh table: how many differ from the
// uncached walk.
int32_t searchesThatDiffer(const KeyScenario& scenario) {
    std::vector<SearchOutcome> expected;
    for (const Search& search : scenario.searches)
        expected.push_back(uncachedThinkAt(search.position, search.depth, 3u));
    TranspositionTable table;
    table.resize(DEFAULT_TABLE_BYTES);
    int32_t differ = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Search& search = scenario.searches[i];
        if (!sameOutcome(expected[i], thinkAt(table, search.position, search.depth, 3u))) ++differ;
    }
    return differ;
}

TEST(CacheKey, EveryPartIsNeeded) {
    for (const KeyScenario& scenario : keyScenarios()) {
        SCOPED_TRACE(scenario.name);
        EXPECT_EQ(searchesThatDiffer(scenario), 0);
        node_key::setPartsInUse(node_key::ALL & ~scenario.part);
        EXPECT_GT(searchesThatDiffer(scenario), 0) << "the key's part is never needed";
        node_key::setPartsInUse(node_key::ALL);
    }
}

}  // namespace
}  // namespace oracle
