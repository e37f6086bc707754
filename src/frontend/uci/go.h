#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "board/move_word.h"
#include "board/position.h"

// What a "go" asks for. Times are in milliseconds; NO_LIMIT where a word was not given.
// A clock may run below zero, so NO_LIMIT lies below every value go reads.
struct GoRequest {
    static constexpr int64_t NO_LIMIT = std::numeric_limits<int64_t>::min();

    uint32_t depth = 0;  // 0: not given
    int64_t moveTime = NO_LIMIT;
    int64_t wtime = NO_LIMIT;
    int64_t btime = NO_LIMIT;
    int64_t winc = 0;
    int64_t binc = 0;
    int64_t movesToGo = 0;  // 0: not given
    int64_t nodes = NO_LIMIT;
    bool infinite = false;
    bool ponder = false;
    uint32_t perft = 0;                 // 0: no perft
    std::vector<MoveWord> searchMoves;  // empty: every root move

    int64_t clock(bool white) const { return white ? wtime : btime; }
    int64_t increment(bool white) const { return white ? winc : binc; }
};

// The mover's clock when a time word of go could not be read and nothing readable
// limits the time: short, so that a clock the engine cannot read never costs a game
// on time.
constexpr int64_t SHORT_CLOCK_MS = 1000;

// The text after "go", read word by word; the rest of the command counts whatever
// one word holds. A word go does not know, a missing or unreadable value, and a
// searchmoves entry that is no legal move are each left out with one note. A depth
// outside 1 to 41 is clamped, with a note; "mate N" limits the depth to what a mate
// in N needs, and with "depth" the smaller limit holds. No searchmoves entry left
// means every move. A time word that cannot be read leaves the search a limit all
// the same: when nothing readable limits the time, the side to move plays as on a
// clock of SHORT_CLOCK_MS, with one note. False only when "perft" has no depth it
// can count to: a count owes no bestmove, so that request is refused as a whole.
// The board, whose side to move `white` names, is only read.
bool readGoRequest(Position& board, bool white, std::string_view text, GoRequest& request,
                   std::vector<std::string>& notes);

// How long one move may take, in milliseconds from the start of its search.
struct TimeBudget {
    static constexpr int64_t NO_LIMIT = -1;

    // A new depth starts only when it is predicted to end within this.
    int64_t soft = NO_LIMIT;
    // A running depth is stopped here.
    int64_t hard = NO_LIMIT;
};

// Time between the engine's answer and the interface stopping its clock: pipes, an
// adapter such as polyglot, the interface itself. The Move Overhead option sets it.
constexpr int64_t DEFAULT_MOVE_OVERHEAD_MS = 50;

// The budget of a move from go's clock words for the side to move, or movetime.
// Without either there is no limit. The budget keeps `overheadMs` back for the time
// the move takes to reach the interface's clock, so the engine never oversteps it.
TimeBudget budgetFor(const GoRequest& request, bool white, int64_t overheadMs);

// What the next depth will take: the last depth's time times the growth in moves
// considered from the depth before it to the last one. Before there are two depths
// to compare, an exhaustive search's typical growth stands in. The transposition
// table makes a deeper search cheaper per move considered, so when the time grew
// less than the moves, the growth in time stands in: the one measured when the
// depth before took long enough to be timed, else the growth in time seen in play.
double predictNextDepth(double lastSeconds, double previousSeconds, double lastMoves,
                        double previousMoves);

// True when a depth predicted to take `predictedSeconds` ends within the soft
// budget, `elapsedMs` after the search began.
bool fitsBudget(const TimeBudget& budget, int64_t elapsedMs, double predictedSeconds);
