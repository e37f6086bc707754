#pragma once

#include <cstdint>

#include "frontend/uci_go.h"

// How long one move may take, in milliseconds from the start of its search.
struct TimeBudget {
    static constexpr int64_t NO_LIMIT = -1;

    // A new depth starts only when it is predicted to end within this.
    int64_t soft = NO_LIMIT;
    // A running depth is stopped here.
    int64_t hard = NO_LIMIT;
};

// The budget of a move from go's clock words for the side to move, or movetime.
// Without either there is no limit. The budget keeps a margin for the time the
// move takes to reach the interface's clock, so the engine never oversteps it.
TimeBudget budgetFor(const GoRequest& request, bool white);

// What the next depth will take: the last depth's time times the growth in moves
// considered from the depth before it to the last one. Before there are two depths
// to compare, an exhaustive search's typical growth stands in.
double predictNextDepth(double lastSeconds, int64_t lastMoves, int64_t previousMoves);

// True when a depth predicted to take `predictedSeconds` ends within the soft
// budget, `elapsedMs` after the search began.
bool fitsBudget(const TimeBudget& budget, int64_t elapsedMs, double predictedSeconds);
