#include "frontend/uci_time_budget.h"

#include <algorithm>

namespace {

// Time between the engine's answer and the interface stopping its clock: pipes, an
// adapter such as polyglot, the interface itself.
constexpr int64_t MOVE_OVERHEAD_MS = 50;
// Moves the remaining time is spread over when the interface does not say.
constexpr int64_t DEFAULT_MOVES_TO_GO = 30;
constexpr int64_t MAX_MOVES_TO_GO = 50;
// A running depth may go on to this many times the soft budget ...
constexpr int64_t HARD_PER_SOFT = 3;
// ... and never past this share of the time left.
constexpr int64_t HARD_SHARE_NUMERATOR = 3;
constexpr int64_t HARD_SHARE_DENOMINATOR = 4;
// The part of an increment spent on the move it comes with.
constexpr int64_t INCREMENT_NUMERATOR = 3;
constexpr int64_t INCREMENT_DENOMINATOR = 4;

// Times beyond a year count as a year: no game is that long, and so the sums below
// and the timer's clock, which counts in nanoseconds, stay far from overflowing.
constexpr int64_t LONGEST_TIME_MS = int64_t{365} * 24 * 60 * 60 * 1000;

int64_t cutToLongest(int64_t ms) {
    return std::min(ms, LONGEST_TIME_MS);
}

// The moves considered grow by about this factor from one depth to the next.
constexpr double TYPICAL_GROWTH = 30.0;

}  // namespace

TimeBudget budgetFor(const GoRequest& request, bool white) {
    TimeBudget budget;
    if (request.moveTime != GoRequest::NO_LIMIT) {
        budget.hard = std::max<int64_t>(cutToLongest(request.moveTime) - MOVE_OVERHEAD_MS, 0);
        budget.soft = budget.hard;
        return budget;
    }
    const int64_t clock = request.clock(white);
    if (clock == GoRequest::NO_LIMIT) return budget;
    const int64_t available = std::max<int64_t>(cutToLongest(clock) - MOVE_OVERHEAD_MS, 0);
    const int64_t moves =
        request.movesToGo > 0 ? std::min(request.movesToGo, MAX_MOVES_TO_GO) : DEFAULT_MOVES_TO_GO;
    const int64_t increment = std::max<int64_t>(cutToLongest(request.increment(white)), 0);
    const int64_t share =
        available / moves + increment / INCREMENT_DENOMINATOR * INCREMENT_NUMERATOR;
    budget.hard =
        std::min(share * HARD_PER_SOFT, available / HARD_SHARE_DENOMINATOR * HARD_SHARE_NUMERATOR);
    budget.soft = std::min(share, budget.hard);
    return budget;
}

double predictNextDepth(double lastSeconds, int64_t lastMoves, int64_t previousMoves) {
    const double growth = previousMoves > 0 && lastMoves > 0
                              ? static_cast<double>(lastMoves) / static_cast<double>(previousMoves)
                              : TYPICAL_GROWTH;
    return lastSeconds * growth;
}

bool fitsBudget(const TimeBudget& budget, int64_t elapsedMs, double predictedSeconds) {
    if (budget.soft == TimeBudget::NO_LIMIT) return true;
    constexpr double MS_PER_SECOND = 1000.0;
    return static_cast<double>(elapsedMs) + predictedSeconds * MS_PER_SECOND <=
           static_cast<double>(budget.soft);
}
