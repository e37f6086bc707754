#include "frontend/quit_watch.h"

#include <cstddef>

QuitWatch::QuitWatch(ChessBoard& board, InputReader* input, QuitTest isQuit,
                     std::atomic<bool>& quitHeard)
    : m_board(board), m_input(input) {
    if (m_input == nullptr) return;
    m_board.setStopFlag(&quitHeard);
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
    m_board.setStopFlag(nullptr);
}
