#pragma once

#include <cstdint>

#include "search/searcher.h"

// The exhaustive search on several threads, with exactly the sequential walk's
// results: move, count, best lines, chosen line, line arrays and random state.
//
// It rests on two facts. A subtree's value, king flag, move count and number of
// tie-break draws depend only on its position, never on the random state; only
// which tied move wins, and so the lines, depends on the draws. And the generator
// is linear, so the state after any number of draws is one jump.
//
// So the tree is split at a ply K (2, or 3 when that gives too few subtrees per
// thread, 1 at depth 3), and the search runs in four steps:
// 1. Survey: the workers search every subtree at ply K from an arbitrary seed, each
//    on its own copy of the position, and keep its value, flag, count and draws.
// 2. Tagging replay: the main thread walks the plies above K once more, with the
//    walk's root filter, tie draws and best lines, taking each subtree's result
//    and jumping the generator over its draws. Each subtree's line entries are
//    written as a tag naming it, so the replay tells which subtrees' lines reach
//    the best lines, the chosen line and the final line arrays, and each
//    subtree's exact start state falls out on the way.
// 3. Exact search: the workers search those few subtrees again from their exact
//    start states. Entries such a subtree did not write itself (a node without
//    candidates leaves the line arrays as they were) come from the subtree whose
//    lines stood there before it: a further tagging replay finds it, and it is
//    searched exactly too (the stale-line chase).
// 4. Writing replay: the replay runs once more, now writing the exact lines of
//    those subtrees, and gives the search's results.
//
// Every walk of the plies above K, a worker's or a replay, meets the nodes at ply K
// in one order, so a subtree is named by its place in that order.
//
// The workers belong to the searcher (Searcher::setThreads, defined here), which
// makes them once for its thread count, so that no search allocates them.
namespace split_search {

// Searches from the root of a searcher the fast walk suits, when it has workers and
// the search is big enough to gain from them; then returns true with `result` as
// Searcher::search would give it. Otherwise returns false with the searcher and its
// position untouched.
bool run(Searcher& searcher, bool& kingCaptured, int32_t& result);

}  // namespace split_search
