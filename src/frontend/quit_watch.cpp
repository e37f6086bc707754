#include "frontend/quit_watch.h"

#include <cstddef>

QuitWatch::QuitWatch(Searcher& searcher, InputReader* input, QuitTest isQuit,
                     std::atomic<bool>& quitHeard)
    : m_searcher(searcher), m_input(input) {
    if (m_input == nullptr) return;
    m_searcher.setStopFlag(&quitHeard);
    // Runs on the reader thread.
    m_input->setArrivalHook(
        [isQuit, &quitHeard](const char* piece, std::size_t) {
            if (piece != nullptr && !isQuit(piece)) return Arrival::Leave;
            quitHeard.store(true, std::memory_order_relaxed);
            return Arrival::EndAfter;
        },
        Backlog::Keep);
}

QuitWatch::~QuitWatch() {
    if (m_input == nullptr) return;
    m_input->clearArrivalHook();
    m_searcher.setStopFlag(nullptr);
}
