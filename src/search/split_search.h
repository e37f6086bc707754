#pragma once

#include <cstdint>
#include <memory>

#include "search/search_snapshot.h"
#include "search/searcher.h"

// The exhaustive search on several threads, with exactly the sequential walk's
// results: move, count, best lines, line arrays and random state.
//
// It rests on two facts. A subtree's value, king flag, move count and number of
// tie-break draws depend only on its position, never on the random state; only
// which tied move wins, and so the lines, depends on the draws. And the generator
// is linear, so the state after any number of draws is one jump.
//
// So the tree is split at a ply K (2, or 3 when that gives too few subtrees per
// thread, 1 at depth 3):
// 1. The workers search every subtree at ply K from an arbitrary seed, each on its
//    own copy of the position, and keep its value, flag, count and draws.
// 2. The main thread replays the plies above K with the plain search, in the walk's
//    order and with its root filter, tie draws and best lines, taking each
//    subtree's result and jumping the generator over its draws. Each subtree's
//    line entries are written as a tag naming it, so the replay tells which
//    subtrees' lines reach the best lines and the final line arrays, and each
//    subtree's exact start state falls out on the way.
// 3. The workers search those few subtrees again from their exact start states.
//    Entries such a subtree did not write itself (a node without candidates leaves
//    the line arrays as they were) come from the subtree whose lines stood there
//    before it, which is then searched exactly too.
// 4. The replay runs once more, now writing the exact lines of those subtrees.
//
// The workers belong to the searcher (Searcher::setThreads, defined here), which
// makes them once for its thread count, so that no search allocates them.
class SplitSearch {
  public:
    // Searches from the root of a searcher the fast walk suits, when it has workers
    // and the search is big enough to gain from them; then returns true with
    // `result` as search() would give it. Otherwise returns false with the searcher
    // and its position untouched.
    static bool run(Searcher& searcher, bool& kingCaptured, int32_t& result);

  private:
    struct Shape;
    class WorkerHook;
    class ReplayHook;

    static Shape measure(Searcher& searcher);
    static uint32_t splitPlyFor(const Shape& shape, uint32_t threads, uint32_t depth);
    static bool copyPosition(const Searcher& from, Searcher& to);
    static void walkAbove(Searcher& searcher, SubtreeHook& hook);
    static void runWorkers(SplitWorkers& state, bool exact);
    static bool stopRaised(const Searcher& searcher);
    static bool split(SplitWorkers& state, Searcher& searcher, bool& kingCaptured, int32_t& result);
    static bool need(SplitWorkers& state, MoveWord tag);
    static bool replayTags(SplitWorkers& state, Searcher& searcher);
    static bool searchExactly(SplitWorkers& state, Searcher& searcher, const SearchSnapshot& saved);
};
