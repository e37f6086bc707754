#include <gtest/gtest.h>

#include <string>

#include "oracle/cache_equivalence.h"
#include "timed_search.h"

// Depth 5 and the benchmark's positions, with the table and without it.

namespace oracle {
namespace {

class CacheEquivalenceDeep : public ::testing::TestWithParam<TestPosition> {};

TEST_P(CacheEquivalenceDeep, ThinkMatchesTheUncachedWalk) {
    expectCachedThinkAlike(GetParam(), 5, {2u, 4000000000u});
}

INSTANTIATE_TEST_SUITE_P(Positions, CacheEquivalenceDeep, ::testing::ValuesIn(testPositions()),
                         positionTestName);

TEST(CacheEquivalenceDeepLines, StaleEntriesFromEarlierSubtrees) {
    const TestPosition positions[] = {
        {"before the fool's mate", "f2f3 e7e5 g2g4", nullptr, 3},
        {"sparse, Black", nullptr, nullptr, 1, "5R2/2P5/7q/5k1K/8/3N2P1/3b3p/4B3 b - - 0 1"},
    };
    for (const TestPosition& position : positions) {
        SCOPED_TRACE(position.name);
        expectCachedThinkAlike(position, 5, {0u, 2760332578u});
    }
}

// The benchmark's positions: its middlegames, and one with every castling right.
TEST(CacheEquivalenceDeepLines, BenchmarkPositions) {
    for (const BenchPosition& bench : POSITIONS) {
        SCOPED_TRACE(bench.name);
        // The benchmark's set-up position has White to move and no moves after it.
        const TestPosition position{bench.name, bench.moves, nullptr,
                                    bench.fen ? 0 : countMoves(bench.moves), bench.fen};
        expectCachedThinkAlike(position, 5, {20240601u});
    }
}

}  // namespace
}  // namespace oracle
