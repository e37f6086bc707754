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
    Engine board;
    ThreadSetting setting(board, threads);
    EXPECT_EQ(setUp(board, position), "");
    fillStaleLines(board);
    board.setMaxDepth(static_cast<int32_t>(depth));
    SearchOutcome outcome = search(board);
    if (threads > 1 && depth >= SMALLEST_SPLIT_DEPTH && !outcome.gameOver) {
        EXPECT_EQ(board.searcher().splitReport().threads, threads) << "the search was not split";
    }
    return outcome;
}

// think at every thread count against one thread.
inline void expectThinkAlike(const TestPosition& position, uint32_t depth, uint32_t seed) {
    auto think = [seed](Engine& board) { return thinkOn(board, Implementation::Optimised, seed); };
    const SearchOutcome expected = outcomeAt(position, depth, 1, think);
    for (const uint32_t threads : PARALLEL_THREAD_COUNTS) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ASSERT_TRUE(sameOutcome(expected, outcomeAt(position, depth, threads, think)));
    }
}

// A sparse board where a subtree searched again from its exact draws leaves line
// entries of its own unwritten (a node below it has no candidate), so that the split
// chases the subtree whose entries stood there before it.
struct StaleLineCase {
    const char* fen;
    uint32_t depth;
    uint32_t seed;
};

// The reference's outcome on one thread, and the engine's at 1, 2, 3 and 8 threads,
// the split having chased stale lines at every count above one.
inline void expectStaleLinesChased(const StaleLineCase& c) {
    SCOPED_TRACE(c.fen);
    const bool white = std::string(c.fen).find(" w ") != std::string::npos;
    const TestPosition position{c.fen, "", nullptr, white ? 0 : 1, c.fen};
    auto reference = [&c](Engine& board) {
        return thinkOn(board, Implementation::Reference, c.seed);
    };
    const SearchOutcome expected = outcomeAt(position, c.depth, 1, reference);
    for (const uint32_t threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        uint32_t chases = 0;
        auto think = [&c, &chases](Engine& board) {
            SearchOutcome outcome = thinkOn(board, Implementation::Optimised, c.seed);
            chases = board.searcher().splitReport().staleLineChases;
            return outcome;
        };
        ASSERT_TRUE(sameOutcome(expected, outcomeAt(position, c.depth, threads, think)));
        EXPECT_EQ(chases > 0, threads > 1) << chases << " chases";
    }
}

}  // namespace oracle
