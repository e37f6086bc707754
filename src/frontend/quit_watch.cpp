/*
 * Lets the reader thread stop a running search: the constructor installs a stop flag and an
 * arrival hook, hear() raises flags as pieces arrive, and the destructor takes both away.
 */
#include "frontend/quit_watch.h"

#include <cstddef>

#include "frontend/protocol_output.h"

QuitWatch::QuitWatch(Engine& engine, InputReader* input, LineTest isQuit,
                     std::atomic<bool>& quitHeard, LineTest isMoveNow, std::atomic<bool>* moveNow)
    : m_searcher(engine.searcher()),
      m_log(engine.log()),
      m_input(input),
      m_isQuit(isQuit),
      m_quitHeard(quitHeard),
      m_isMoveNow(moveNow != nullptr ? isMoveNow : nullptr),
      m_moveNow(moveNow),
      m_stop(quitHeard.load(std::memory_order_relaxed)) {
    if (m_input == nullptr) return;
    m_searcher.setStopFlag(&m_stop);
    m_input->setArrivalHook(
        [this](const char* piece, std::size_t length) { return hear(piece, length); },
        Backlog::Keep);
}

QuitWatch::~QuitWatch() {
    if (m_input == nullptr) return;
    // The hook goes first, because hear() uses this object and its m_stop.
    m_input->clearArrivalHook();
    m_searcher.setStopFlag(nullptr);
}

Arrival QuitWatch::hear(const char* piece, std::size_t length) {
    if (piece != nullptr) {
        const bool endsLine = length > 0 && piece[length - 1] == '\n';
        // A long line arrives in pieces, so a last piece "?\n" must not pass for a whole line.
        const bool wholeLine = m_atLineStart && endsLine;
        m_atLineStart = endsLine;
        if (wholeLine && m_isMoveNow != nullptr && m_isMoveNow(piece)) {
            logLineRead(m_log, PROTOCOL_READ_PREFIX, piece);
            // Not null here: the constructor drops m_isMoveNow when moveNow is null.
            m_moveNow->store(true, std::memory_order_relaxed);
            m_stop.store(true, std::memory_order_relaxed);
            return Arrival::Consume;
        }
        if (!m_isQuit(piece)) return Arrival::Leave;
    }
    // Reached by a quit line or by a null piece, the end of input.
    m_quitHeard.store(true, std::memory_order_relaxed);
    m_stop.store(true, std::memory_order_relaxed);
    return Arrival::EndAfter;
}
