// The time a move may take: never more than the clock holds, more with more time,
// an increment or fewer moves to go; and the prediction of the next depth.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/uci/go.h"
#include "frontend/uci/search_control.h"

namespace {

GoRequest clocked(int64_t wtime, int64_t btime, int64_t winc, int64_t binc, int64_t movesToGo) {
    GoRequest request;
    request.wtime = wtime;
    request.btime = btime;
    request.winc = winc;
    request.binc = binc;
    request.movesToGo = movesToGo;
    return request;
}

TEST(TimeBudget, WithoutAClockThereIsNoLimit) {
    const TimeBudget budget = budgetFor(GoRequest{}, true, DEFAULT_MOVE_OVERHEAD_MS);
    EXPECT_EQ(budget.soft, TimeBudget::NO_LIMIT);
    EXPECT_EQ(budget.hard, TimeBudget::NO_LIMIT);
    // Only the mover's clock counts.
    EXPECT_EQ(
        budgetFor(clocked(GoRequest::NO_LIMIT, 1000, 0, 0, 0), true, DEFAULT_MOVE_OVERHEAD_MS).hard,
        TimeBudget::NO_LIMIT);
}

TEST(TimeBudget, MoveTimeKeepsAMarginForTheAnswer) {
    GoRequest request;
    request.moveTime = 1000;
    const TimeBudget budget = budgetFor(request, false, DEFAULT_MOVE_OVERHEAD_MS);
    EXPECT_LT(budget.hard, 1000);
    EXPECT_GE(budget.hard, 900);
    EXPECT_EQ(budget.soft, budget.hard);
    request.moveTime = 10;
    EXPECT_EQ(budgetFor(request, true, DEFAULT_MOVE_OVERHEAD_MS).hard, 0);
}

// The Move Overhead option's reserve comes off the time, down to none left.
TEST(TimeBudget, TheMoveOverheadIsKeptBack) {
    GoRequest request;
    request.moveTime = 1000;
    EXPECT_EQ(budgetFor(request, true, 0).hard, 1000);
    EXPECT_EQ(budgetFor(request, true, 300).hard, 700);
    EXPECT_EQ(budgetFor(request, true, 1000).hard, 0);
    const GoRequest clock = clocked(1000, 1000, 0, 0, 1);
    EXPECT_GT(budgetFor(clock, true, 0).hard, budgetFor(clock, true, 500).hard);
    EXPECT_EQ(budgetFor(clock, true, 10000).hard, 0);
}

TEST(TimeBudget, NeverMoreThanTheClockHolds) {
    const int64_t clocks[] = {-100, 0, 1, 40, 60, 100, 1000, 10000, 60000, 3600000};
    const int64_t increments[] = {0, 100, 2000, 100000};
    const int64_t movesToGo[] = {0, 1, 2, 40, 1000};
    for (const int64_t clock : clocks) {
        for (const int64_t increment : increments) {
            for (const int64_t moves : movesToGo) {
                const TimeBudget budget = budgetFor(clocked(clock, 5, increment, 0, moves), true,
                                                    DEFAULT_MOVE_OVERHEAD_MS);
                SCOPED_TRACE(testing::Message() << clock << " +" << increment << " /" << moves);
                EXPECT_GE(budget.soft, 0);
                EXPECT_LE(budget.soft, budget.hard);
                // The clock runs on while the answer travels; an increment comes after.
                EXPECT_LT(budget.hard, std::max<int64_t>(clock, 1));
            }
        }
    }
}

// Found by fuzzing: `go wtime 777777777777777777` made a hard limit whose sum with
// the clock's start overflowed in nanoseconds. Under the sanitizers an overflow
// anywhere here fails the test.
TEST(TimeBudget, HugeTimesAreCutToAYear) {
    constexpr int64_t YEAR_MS = int64_t{365} * 24 * 60 * 60 * 1000;
    constexpr int64_t HUGE_TIMES[] = {777777777777777777, INT64_MAX};
    for (const int64_t huge : HUGE_TIMES) {
        SCOPED_TRACE(huge);
        GoRequest request;
        request.moveTime = huge;
        EXPECT_LE(budgetFor(request, true, DEFAULT_MOVE_OVERHEAD_MS).hard, YEAR_MS);
        for (const int64_t moves : {int64_t{0}, int64_t{1}}) {
            const TimeBudget budget =
                budgetFor(clocked(huge, huge, huge, huge, moves), false, DEFAULT_MOVE_OVERHEAD_MS);
            EXPECT_LE(budget.hard, YEAR_MS);
            EXPECT_LE(budget.soft, budget.hard);
            EXPECT_GT(budget.soft, 0);
        }
        const auto deadline =
            SearchClock::now() +
            std::chrono::milliseconds(
                budgetFor(clocked(huge, 0, huge, 0, 1), true, DEFAULT_MOVE_OVERHEAD_MS).hard);
        EXPECT_GT(deadline, SearchClock::now());
    }
}

// Clocks far below zero, the sentinel values, a Move Overhead of up to ten seconds
// and words beyond any game: the budget stays between none and what the clock (or
// movetime) holds, at most a year, and nothing overflows on the way there.
TEST(TimeBudget, ExtremeValuesStayWithinTheClock) {
    constexpr int64_t YEAR_MS = int64_t{365} * 24 * 60 * 60 * 1000;
    constexpr int64_t LOWEST = -INT64_MAX;  // the lowest clock go reads
    constexpr int64_t NONE = GoRequest::NO_LIMIT;
    struct Case {
        int64_t clock, increment, movesToGo, moveTime, overhead;
        int64_t most;  // the most the hard limit may be
    };
    const Case cases[] = {
        {LOWEST, 0, 0, NONE, DEFAULT_MOVE_OVERHEAD_MS, 0},
        {LOWEST + 48, 0, 0, NONE, DEFAULT_MOVE_OVERHEAD_MS, 0},
        {LOWEST, 0, 0, NONE, 10000, 0},
        {LOWEST, INT64_MAX, 1, NONE, 10000, 0},
        {LOWEST, LOWEST, INT64_MAX, NONE, 10000, 0},
        // A clock one below zero is as little time as any other.
        {-1, 0, 0, NONE, DEFAULT_MOVE_OVERHEAD_MS, 0},
        {-1, 1000, 1, NONE, 0, 0},
        {0, INT64_MAX, INT64_MAX, NONE, 0, 0},
        {INT64_MAX, LOWEST, INT64_MAX, NONE, 10000, YEAR_MS},
        {INT64_MAX, INT64_MAX, 1, NONE, 0, YEAR_MS},
        {1000, 0, 0, NONE, INT64_MAX, 0},
        {1000, 0, 1, NONE, LOWEST, 1000},
        {NONE, 0, 0, 0, 10000, 0},
        {NONE, 0, 0, INT64_MAX, 10000, YEAR_MS},
        {NONE, 0, 0, INT64_MAX, INT64_MAX, 0},
        {NONE, 0, 0, 1000, LOWEST, 1000},
        {LOWEST, 0, 0, INT64_MAX, 10000, YEAR_MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.clock << " +" << c.increment << " /" << c.movesToGo << " movetime "
                     << c.moveTime << " overhead " << c.overhead);
        GoRequest request = clocked(c.clock, c.clock, c.increment, c.increment, c.movesToGo);
        request.moveTime = c.moveTime;
        for (const bool white : {true, false}) {
            const TimeBudget budget = budgetFor(request, white, c.overhead);
            EXPECT_GE(budget.soft, 0);
            EXPECT_LE(budget.soft, budget.hard);
            EXPECT_LE(budget.hard, c.most);
        }
    }
}

// A time word go cannot read never leaves a search without a limit: when nothing
// readable limits the time, the mover plays as on a short clock, said once, and the
// words that could be read still count.
TEST(GoClock, AnUnreadableTimeWordPlaysAsOnAShortClock) {
    Position board;
    board.newGame();
    const std::string shortClock = "go has a time it cannot read: it plays as on a clock of " +
                                   std::to_string(SHORT_CLOCK_MS) + " ms";
    struct Case {
        const char* words;
        bool white;
        size_t notes;     // the notes of the words left out
        bool playsShort;  // the short clock stands in, with its note
        int64_t sameAs;   // otherwise the clock whose budget it gets; NO_LIMIT for none
    };
    const int64_t NONE = GoRequest::NO_LIMIT;
    const Case cases[] = {
        {"wtime 1000.0 btime 1000.0 winc 10 binc 10", true, 2, true, 0},
        {"btime 1000.0 wtime 1000.0 winc 10 binc 10", false, 2, true, 0},
        {"btime 1000.0", true, 1, true, 0},
        {"wtime", true, 1, true, 0},
        {"movetime 1.5", false, 1, true, 0},
        {"movetime -1", false, 1, true, 0},
        {"winc ten", true, 1, true, 0},
        {"movestogo 1e3 depth 5", true, 1, true, 0},
        // A readable clock for the mover limits the time itself.
        {"wtime 5000 btime 5000.5", true, 1, false, 5000},
        {"movestogo x wtime 5000", true, 1, false, 5000},
        // What no time word said stays unlimited: infinite asks for it, and depth
        // and nodes are no times.
        {"infinite wtime 1.0", true, 1, false, NONE},
        {"depth x", true, 1, false, NONE},
        {"nodes x", true, 1, false, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        GoRequest request;
        std::vector<std::string> notes;
        ASSERT_TRUE(readGoRequest(board, c.white, c.words, request, notes));
        ASSERT_EQ(notes.size(), c.notes + (c.playsShort ? 1 : 0));
        EXPECT_EQ(notes.back() == shortClock, c.playsShort);
        const TimeBudget budget = budgetFor(request, c.white, DEFAULT_MOVE_OVERHEAD_MS);
        if (c.playsShort) {
            EXPECT_NE(budget.hard, TimeBudget::NO_LIMIT);
            EXPECT_LT(budget.hard, SHORT_CLOCK_MS);
            continue;
        }
        GoRequest plain;
        plain.wtime = plain.btime = c.sameAs;
        EXPECT_EQ(budget.hard, budgetFor(plain, c.white, DEFAULT_MOVE_OVERHEAD_MS).hard);
    }
    // The increment that could be read is kept.
    GoRequest request;
    std::vector<std::string> notes;
    readGoRequest(board, true, "wtime 1000.0 btime 1000.0 winc 4000 binc 10", request, notes);
    GoRequest readable;
    readable.wtime = SHORT_CLOCK_MS;
    readable.winc = 4000;
    EXPECT_EQ(budgetFor(request, true, 0).soft, budgetFor(readable, true, 0).soft);
}

TEST(TimeBudget, MoreTimeMoreIncrementFewerMovesGiveMore) {
    const int64_t base =
        budgetFor(clocked(60000, 0, 0, 0, 40), true, DEFAULT_MOVE_OVERHEAD_MS).soft;
    EXPECT_GT(budgetFor(clocked(120000, 0, 0, 0, 40), true, DEFAULT_MOVE_OVERHEAD_MS).soft, base);
    EXPECT_GT(budgetFor(clocked(60000, 0, 1000, 0, 40), true, DEFAULT_MOVE_OVERHEAD_MS).soft, base);
    EXPECT_GT(budgetFor(clocked(60000, 0, 0, 0, 10), true, DEFAULT_MOVE_OVERHEAD_MS).soft, base);
    // Black's move is timed by Black's clock.
    EXPECT_EQ(budgetFor(clocked(1, 60000, 0, 0, 40), false, DEFAULT_MOVE_OVERHEAD_MS).soft, base);
}

TEST(TimeBudget, TheNextDepthGrowsAsTheLastOneDid) {
    // The depth before took long enough to be timed, and the time grew as the moves.
    EXPECT_DOUBLE_EQ(predictNextDepth(0.5, 0.05, 1000, 100), 5.0);
    EXPECT_DOUBLE_EQ(predictNextDepth(2.0, 1.0, 100, 100), 2.0);
    // With one depth done, a typical growth stands in.
    EXPECT_GT(predictNextDepth(0.01, 0, 30, 0), 0.1);
}

// With the transposition table the time grows less than the moves considered. When
// the depth before took too little time to be timed, the growth in time seen in
// play (25 times) stands in for the measured one, and the growth in moves, when
// smaller, still counts.
TEST(TimeBudget, TheSmallerOfTheGrowthsInMovesAndInTimeCounts) {
    struct Case {
        double lastSeconds, previousSeconds, lastMoves, previousMoves, predicted;
    };
    const Case cases[] = {
        {0.5, 0.05, 3000, 100, 5.0},    // timed: 10 times, less than the moves' 30
        {0.5, 0.01, 3000, 100, 15.0},   // timed: 50 times, more than the moves' 30
        {0.5, 0.001, 3000, 100, 12.5},  // untimed: 25 times, less than the moves' 30
        {0.5, 0, 4200, 100, 12.5},      // untimed: the moves grew 42 times
        {0.5, 0.001, 2000, 100, 10.0},  // untimed: the moves' 20 times is smaller
        {0.01, 0, 30, 0, 0.25},         // one depth done: the typical 30 or 25
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(
            predictNextDepth(c.lastSeconds, c.previousSeconds, c.lastMoves, c.previousMoves),
            c.predicted)
            << c.lastSeconds << " s after " << c.previousSeconds << " s, " << c.lastMoves
            << " moves after " << c.previousMoves;
    }
}

TEST(TimeBudget, ADepthStartsOnlyWhenItFits) {
    TimeBudget budget;
    EXPECT_TRUE(fitsBudget(budget, 1000000, 1000.0));
    budget.soft = 1000;
    budget.hard = 3000;
    EXPECT_TRUE(fitsBudget(budget, 200, 0.8));
    EXPECT_FALSE(fitsBudget(budget, 201, 0.8));
    EXPECT_FALSE(fitsBudget(budget, 0, 1.5));
}

}  // namespace
