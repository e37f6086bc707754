#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>

#include "frontend/input_reader.h"
#include "search/root_progress.h"

using SearchClock = std::chrono::steady_clock;

class SearchControl;

// What a whole line heard while the search runs does, as the handler's one command
// table says: true when it was acted on at once (it is then taken from the input),
// false when it waits its turn until the search has answered.
using HearDuringSearch = bool (*)(SearchControl& control, std::string_view line);

// What runs beside one UCI search, on other threads than the search's own:
// - a timer thread that raises the stop flag at the hard limit and reports the root
//   move being searched about once a second while a depth takes long;
// - the input reader's hook, which hands each whole line to `hear` while the search
//   runs.
class SearchControl {
  public:
    // `hardMs` counts from `start`, or from the ponderhit while pondering; NO_LIMIT
    // (negative) for none. The hook is installed when there is a reader. The reports
    // are recorded in `log`, the engine's protocol log.
    SearchControl(const RootProgress& progress, FILE* log, SearchClock::time_point start,
                  int64_t hardMs, bool pondering, bool unbounded, InputReader* input,
                  HearDuringSearch hear);
    // Removes the hook and ends the timer; once it returns nothing more is heard, so
    // the requests read afterwards are final. The destructor does it too.
    void finish();
    ~SearchControl();
    SearchControl(const SearchControl&) = delete;
    SearchControl& operator=(const SearchControl&) = delete;

    // The flag the board's search polls.
    const std::atomic<bool>* stopFlag() const { return &m_stop; }
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    bool quitRequested() const { return m_quit.load(std::memory_order_relaxed); }
    bool pondering() const;
    // The protocol log the reports go to, for the replies `hear` makes.
    FILE* log() const { return m_log; }
    // Where the move's time budget counts from: the go, or the ponderhit.
    SearchClock::time_point budgetStart() const;

    // The timer's thread, which the constructor starts: false when the system
    // refused it, and then nothing stops the search at its hard limit or reports
    // its root moves. startTimer tries again.
    bool timerRunning() const { return m_timer.joinable(); }
    bool startTimer();

    // The search starts a depth; reports of its root moves begin a second later.
    void depthStarted();

    // Requests, from any thread.
    void requestStop();
    void requestQuit();
    void ponderHit();

    // For a search that may not answer before it is told to (infinite, ponder):
    // waits until stop (or quit), or, while `pondering` only, the ponderhit.
    void waitForRelease(bool infinite);

  private:
    Arrival onArrival(const char* piece, std::size_t length);
    void runTimer();
    void reportProgress();

    const RootProgress& m_progress;
    FILE* const m_log;
    InputReader* const m_input;
    const HearDuringSearch m_hear;
    const int64_t m_hardMs;
    const bool m_unbounded;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_quit{false};
    bool m_atLineStart = true;     // the reader thread's own
    std::size_t m_lineLength = 0;  // of the line so far, the reader thread's own
    // While the hook is shown the input read before the search: set and cleared by
    // the constructor, read by the hook under the reader's lock.
    bool m_offeringBacklog = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_pondering;
    bool m_finished = false;
    SearchClock::time_point m_budgetStart;
    SearchClock::time_point m_depthStart;
    SearchClock::time_point m_lastReport;
    std::thread m_timer;
};
