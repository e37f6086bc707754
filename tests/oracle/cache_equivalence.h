#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "oracle/equivalence.h"
#include "support/table_loan.h"
#include "support/thread_setting.h"

// The search with the transposition table against the walk without it: the same
// position, depth and seed must leave exactly the same outcome at every table size
// and thread count.

namespace oracle {

constexpr size_t CACHED_TABLE_SIZES[] = {TINY_TABLE_BYTES, DEFAULT_TABLE_BYTES};
constexpr uint32_t CACHED_THREAD_COUNTS[] = {1, 2, 3, 8};

// think on a fresh board of the position with stale line arrays, on `threads` threads
// with `table` as earlier searches left it.
inline SearchOutcome thinkAt(TranspositionTable& table, const TestPosition& position,
                             uint32_t depth, uint32_t seed, uint32_t threads = 1) {
    Engine board;
    const TableLoan loan(table, board);
    const ThreadSetting setting(board, threads);
    EXPECT_EQ(setUp(board, position), "");
    fillStaleLines(board);
    board.setMaxDepth(static_cast<int32_t>(depth));
    return thinkOn(board, Implementation::Optimised, seed);
}

// The same on one thread without a table.
inline SearchOutcome uncachedThinkAt(const TestPosition& position, uint32_t depth, uint32_t seed) {
    TranspositionTable off;
    return thinkAt(off, position, depth, seed);
}

// Every table size and thread count against the uncached walk. Each size's table is
// kept over the searches, so later ones find entries of earlier ones.
inline void expectCachedThinkAlike(const TestPosition& position, uint32_t depth,
                                   const std::vector<uint32_t>& seeds) {
    std::vector<SearchOutcome> expected;
    for (const uint32_t seed : seeds)
        expected.push_back(uncachedThinkAt(position, depth, seed));
    for (const size_t bytes : CACHED_TABLE_SIZES) {
        TranspositionTable table;
        table.resize(bytes);
        for (const uint32_t threads : CACHED_THREAD_COUNTS) {
            for (size_t s = 0; s < seeds.size(); ++s) {
                SCOPED_TRACE("depth " + std::to_string(depth) + ", seed " +
                             std::to_string(seeds[s]) + ", " + std::to_string(bytes) + " bytes, " +
                             std::to_string(threads) + " threads");
                ASSERT_TRUE(
                    sameOutcome(expected[s], thinkAt(table, position, depth, seeds[s], threads)));
            }
        }
    }
}

}  // namespace oracle
