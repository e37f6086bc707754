#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "oracle/equivalence.h"
#include "search/subtree_hook.h"
#include "search/tree_walk.h"
#include "search/walk_access.h"
#include "support/log_capture.h"

// The walk with a hook below its root, as the parallel search runs it on one
// thread: the hook meets every node at its ply in the walk's order, with the
// searcher as a search of that node finds it, and what the hook leaves becomes the
// walk's.

namespace oracle {
namespace {

// Walks every node it is handed, as the walk itself would have: a walk with this
// hook must leave exactly what the walk alone leaves.
class WalkingHook final : public SubtreeHook {
  public:
    using SubtreeHook::SubtreeHook;
    int32_t subtree(Searcher& searcher, bool& kingCaptured) override {
        TreeWalk walk(searcher, false);
        return walk.run(kingCaptured);
    }
};

// Takes `last` nodes, doing nothing with them, and then no more.
class EndingHook final : public SubtreeHook {
  public:
    EndingHook(uint32_t ply, uint32_t last) : SubtreeHook(ply), m_last(last) {}
    int32_t subtree(Searcher& searcher, bool&) override {
        if (WalkAccess::of(searcher).m_searchPly != ply()) m_wrongPly = true;
        ++m_met;
        return 0;
    }
    bool walkEnded() const override { return m_met >= m_last; }

    const uint32_t m_last;
    uint32_t m_met = 0;
    bool m_wrongPly = false;
};

// The root search on the walk with `hook`, from the state searchOn starts from.
SearchOutcome hookedSearchOn(Engine& board, uint32_t seed, SubtreeHook& hook) {
    LogCapture capture(board);
    SearchState& state = WalkAccess::of(board.searcher());
    state.m_random.seed(seed);
    state.m_gameOver = false;
    state.m_searchPly = 0;
    state.m_movesConsidered = 0;
    state.m_whiteToMove = board.position().m_gamePly % 2 == 0;
    board.searcher().resetBestLines();
    bool kingCaptured = false;
    TreeWalk walk(board.searcher(), hook);
    const int32_t result = walk.run(kingCaptured);
    return outcomeOf(board, result, capture.text());
}

class HookedWalk : public ::testing::TestWithParam<TestPosition> {
  protected:
    // A fresh board of the position with stale line arrays, which nodes without
    // candidates pass on.
    void setUpBoard(Engine& board, uint32_t depth) {
        ASSERT_EQ(setUp(board, GetParam()), "");
        fillStaleLines(board);
        board.setMaxDepth(static_cast<int32_t>(depth));
        ASSERT_TRUE(TreeWalk::suits(board.searcher()));
    }
};

// Every ply a hook may take, at two depths, with seeds whose ties fall differently.
TEST_P(HookedWalk, WalkingHookLeavesWhatTheWalkLeaves) {
    for (const uint32_t depth : {3u, 4u}) {
        for (uint32_t hookPly = 1; hookPly + 2 <= depth; ++hookPly) {
            for (const uint32_t seed : {0u, 65536u, 4000000000u}) {
                SCOPED_TRACE("depth " + std::to_string(depth) + ", hook at ply " +
                             std::to_string(hookPly) + ", seed " + std::to_string(seed));
                Engine alone;
                Engine hooked;
                setUpBoard(alone, depth);
                setUpBoard(hooked, depth);
                const SearchOutcome expected = searchOn(alone, Implementation::Optimised, seed);
                WalkingHook hook(hookPly);
                ASSERT_TRUE(sameOutcome(expected, hookedSearchOn(hooked, seed, hook)));
                EXPECT_FALSE(hooked.searcher().wasStopped());
            }
        }
    }
}

// A hook that takes no more nodes ends the walk at once: every move is taken back,
// and the walk does not count as stopped.
TEST_P(HookedWalk, EndedHookUnwindsTheWalkWithoutAStop) {
    constexpr uint32_t DEPTH = 4;
    for (uint32_t hookPly = 1; hookPly + 2 <= DEPTH; ++hookPly) {
        for (const uint32_t last : {1u, 7u, 40u}) {
            SCOPED_TRACE("hook at ply " + std::to_string(hookPly) + ", " + std::to_string(last) +
                         " nodes");
            Engine board;
            setUpBoard(board, DEPTH);
            EndingHook counter(hookPly, UINT32_MAX);
            hookedSearchOn(board, 3, counter);
            const SearchOutcome before = outcomeOf(board, 0, "");
            EndingHook hook(hookPly, last);
            const SearchOutcome after = hookedSearchOn(board, 3, hook);
            EXPECT_FALSE(board.searcher().wasStopped());
            EXPECT_FALSE(hook.m_wrongPly);
            EXPECT_EQ(hook.m_met, std::min(last, counter.m_met));
            EXPECT_EQ(after.squares, before.squares);
            EXPECT_EQ(after.jail, before.jail);
            EXPECT_TRUE(after.pieces == before.pieces);
            EXPECT_EQ(after.moveSerial, before.moveSerial);
            EXPECT_EQ(after.searchPly, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, HookedWalk, ::testing::ValuesIn(testPositions()),
                         positionTestName);

}  // namespace
}  // namespace oracle
