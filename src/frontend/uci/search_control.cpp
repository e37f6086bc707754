#include "frontend/uci/search_control.h"

#include <string_view>
#include <system_error>

#include "frontend/uci/output.h"

namespace {

constexpr auto REPORT_INTERVAL = std::chrono::seconds(1);

}  // namespace

SearchControl::SearchControl(const RootProgress& progress, FILE* log, SearchClock::time_point start,
                             int64_t hardMs, bool pondering, bool unbounded, InputReader* input,
                             HearDuringSearch hear)
    : m_progress(progress),
      m_log(log),
      m_input(input),
      m_hear(hear),
      m_hardMs(hardMs),
      m_unbounded(unbounded),
      m_pondering(pondering),
      m_budgetStart(start),
      m_depthStart(start),
      m_lastReport(start) {
    startTimer();
    if (m_input != nullptr) {
        m_offeringBacklog = true;
        m_input->setArrivalHook(
            [this](const char* piece, std::size_t length) { return onArrival(piece, length); },
            Backlog::Offer);
        m_offeringBacklog = false;
    }
}

bool SearchControl::startTimer() {
    try {
        m_timer = std::thread([this] { runTimer(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void SearchControl::finish() {
    if (m_input != nullptr) m_input->clearArrivalHook();
    {
        // The lock is released before the join, because the timer has to take it again to leave
        // its wait and see m_finished.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
    if (m_timer.joinable()) m_timer.join();
}

SearchControl::~SearchControl() {
    finish();
}

bool SearchControl::pondering() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pondering;
}

SearchClock::time_point SearchControl::budgetStart() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_budgetStart;
}

void SearchControl::depthStarted() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_depthStart = SearchClock::now();
}

void SearchControl::requestStop() {
    {
        // The flag is atomic, yet it is set under the lock: otherwise a waiter could test it, miss
        // this notify and then block.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true, std::memory_order_relaxed);
    }
    m_changed.notify_all();
}

void SearchControl::requestQuit() {
    // Quit is set before stop, so a search released by the stop already finds the quit.
    m_quit.store(true, std::memory_order_relaxed);
    requestStop();
}

void SearchControl::ponderHit() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A repeated ponderhit returns here and cannot restart the budget.
        if (!m_pondering) return;
        m_pondering = false;
        m_budgetStart = SearchClock::now();
    }
    // Wakes the timer to work out its deadline anew: with a hard limit of 5000 ms and a ponderhit
    // 20 s after the go, it becomes 25 s.
    m_changed.notify_all();
}

void SearchControl::waitForRelease(bool infinite) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return stopRequested() || (!infinite && !m_pondering); });
}

// Only whole short lines can be commands to act on; the pieces of a longer line
// wait with the rest.
Arrival SearchControl::onArrival(const char* piece, std::size_t length) {
    if (piece == nullptr) {
        // Nobody is left to wait for the answer, or to say stop. An end read before
        // the go, as from a file, leaves a bounded search to run as asked.
        if (m_unbounded || !m_offeringBacklog) requestStop();
        return Arrival::Leave;
    }
    const std::string_view text(piece, length);
    const bool endsLine = !text.empty() && text.back() == '\n';
    const bool wholeLine = m_atLineStart && endsLine;
    m_atLineStart = endsLine;
    // The loop refuses a line once it is longer than it reads: pieces beyond that
    // are taken here, so that the queue keeps room for the commands after it. Its
    // last piece waits, for the loop to see where it ends.
    const std::size_t before = m_lineLength;
    m_lineLength = endsLine ? 0 : m_lineLength + length;
    if (!endsLine && before > MAX_UCI_LINE) return Arrival::Consume;
    // After quit nothing more is answered: the program is ending.
    if (!wholeLine || quitRequested()) return Arrival::Leave;
    return m_hear(*this, text) ? Arrival::Consume : Arrival::Leave;
}

void SearchControl::runTimer() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_finished) {
        SearchClock::time_point wake = SearchClock::now() + REPORT_INTERVAL;
        // Once stopped, the deadline is left out; a deadline already past would make the wait
        // return at once, over and over.
        const bool timed = m_hardMs >= 0 && !m_pondering && !stopRequested();
        const SearchClock::time_point deadline =
            m_budgetStart + std::chrono::milliseconds(m_hardMs);
        if (timed && deadline < wake) wake = deadline;
        m_changed.wait_until(lock, wake);
        if (m_finished) break;
        // The wait also ends on notifies and spurious wakeups, so each condition is tested against
        // a fresh time.
        const SearchClock::time_point now = SearchClock::now();
        if (m_hardMs >= 0 && !m_pondering &&
            now >= m_budgetStart + std::chrono::milliseconds(m_hardMs)) {
            m_stop.store(true, std::memory_order_relaxed);
            m_changed.notify_all();
        }
        if (now - m_depthStart >= REPORT_INTERVAL && now - m_lastReport >= REPORT_INTERVAL &&
            !stopRequested()) {
            m_lastReport = now;
            // Output happens without the lock, so a stop or ponderhit need not wait for it;
            // m_finished is tested again afterwards.
            lock.unlock();
            reportProgress();
            lock.lock();
        }
    }
}

void SearchControl::reportProgress() {
    MoveWord move = 0;
    uint32_t number = 0;
    m_progress.read(move, number);
    if (number > 0) sendCurrentMove(m_log, move, number);
}
