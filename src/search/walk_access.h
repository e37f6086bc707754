#pragma once

#include "search/search_state.h"
#include "search/searcher.h"

// The one way to a searcher's state for the walks written outside it: the parallel
// split (split_search.cpp) and the tests' reference walk. The include check keeps
// every file outside search/ from including this.
struct WalkAccess {
    static SearchState& of(Searcher& searcher) { return searcher; }
    static const SearchState& of(const Searcher& searcher) { return searcher; }
};
