#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "oracle/equivalence.h"
#include "support/thread_setting.h"

// The search on several threads against the sequential walk: the same position,
// depth and seed must leave exactly the same outcome at every thread count.

namespace oracle {

constexpr uint32_t PARALLEL_THREAD_COUNTS[] = {2, 3, 8};

// Splitting needs two plies below the split and one above it.
constexpr uint32_t SMALLEST_SPLIT_DEPTH = 3;

// What a search leaves, on a fresh board of the position with stale line arrays.
template <typename Search>
SearchOutcome outcomeAt(const TestPosition& position, uint32_t depth, uint32_t threads,
                        Search search) {
    ChessBoard board;
    ThreadSetting setting(board, threads);
    EXPECT_EQ(setUp(board, position), "");
    fillStaleLines(board);
    board.setMaxDepth(static_cast<int32_t>(depth));
    SearchOutcome outcome = search(board);
    if (threads > 1 && depth >= SMALLEST_SPLIT_DEPTH && !outcome.gameOver) {
        EXPECT_EQ(board.splitReport().threads, threads) << "the search was not split";
    }
    return outcome;
}

// think at every thread count against one thread.
inline void expectThinkAlike(const TestPosition& position, uint32_t depth, uint32_t seed) {
    auto think = [seed](ChessBoard& board) { return thinkOn(board, Engine::Optimised, seed); };
    const SearchOutcome expected = outcomeAt(position, depth, 1, think);
    for (const uint32_t threads : PARALLEL_THREAD_COUNTS) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ASSERT_TRUE(sameOutcome(expected, outcomeAt(position, depth, threads, think)));
    }
}

}  // namespace oracle
