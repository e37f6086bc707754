#include "search/search_snapshot.h"
#include "search/searcher.h"
#include "search/split_search.h"
#include "search/tree_walk.h"

// Plain minimax over material to the depth limit. At the root the result is the
// chosen move, below it the node's value. A move after which some reply captures a
// king is dropped: that is how the search keeps the own king safe.
//
// Boards that a game reaches go through the fast walk; hand-made states it is not
// written for go move by move through forwardMove and reverseMove. Both give the
// same results. Big enough searches of the former run on several threads
// (split_search.h), with the results of one.
int32_t Searcher::search(bool& kingCaptured) {
    m_stopped = false;
    if (!TreeWalk::suits(*this)) return searchPlain(kingCaptured);
    int32_t result = 0;
    if (split_search::run(*this, kingCaptured, result)) return result;
    return walkExactly(kingCaptured);
}

// The walk with the transposition table, run again without it in the rare search
// whose lines it could not vouch for.
int32_t Searcher::walkExactly(bool& kingCaptured) {
    if (m_nBestLines > BEST_LINE_COUNT) {
        TreeWalk walk(*this, false);
        return walk.run(kingCaptured);
    }
    const SearchSnapshot start(*this);
    const bool captured = kingCaptured;
    TreeWalk cached(*this);
    const int32_t result = cached.run(kingCaptured);
    if (m_stopped || cached.exact()) return result;
    ++m_uncachedReruns;
    start.restore(*this);
    kingCaptured = captured;
    TreeWalk walk(*this, false);
    return walk.run(kingCaptured);
}
