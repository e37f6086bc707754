#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/chessboard.h"

// Points the board's diagnostics stream at memory for the lifetime of the object,
// so a test can compare the exact bytes the engine wrote.
class LogCapture {
  public:
    explicit LogCapture(ChessBoard& board)
        : m_board(board), m_previous(board.m_log), m_stream(open_memstream(&m_buffer, &m_size)) {
        m_board.setLogFile(m_stream);
    }
    ~LogCapture() {
        m_board.setLogFile(m_previous);
        std::fclose(m_stream);
        std::free(m_buffer);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() {
        std::fflush(m_stream);
        return std::string(m_buffer, m_size);
    }

  private:
    ChessBoard& m_board;
    FILE* m_previous;
    char* m_buffer = nullptr;
    size_t m_size = 0;
    FILE* m_stream;
};
