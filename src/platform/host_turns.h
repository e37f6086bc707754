#pragma once

#include <cstdint>

// Where the engine's threads take turns on the host's one thread (a page's worker
// without shared memory), nothing else runs while a search runs: not the input
// reader, not the timer, not the host's delivery of input. The search's stop polls
// therefore call allowHostTurn, which now and then lets them all run before the
// search goes on. Elsewhere the threads run side by side and it is nothing.
#ifdef QUORVEL_THREADS_TAKE_TURNS

// How many polls pass between two looks at the clock: a look costs a call to the host.
constexpr uint32_t POLLS_PER_CLOCK_LOOK = 4096;

extern uint32_t g_pollsUntilClockLook;

// Lets the host and the other threads run if the search has had the thread long enough.
void takeHostTurnIfDue();

inline void allowHostTurn() {
    if (--g_pollsUntilClockLook != 0) return;
    g_pollsUntilClockLook = POLLS_PER_CLOCK_LOOK;
    takeHostTurnIfDue();
}

#else

inline void allowHostTurn() {}

#endif
