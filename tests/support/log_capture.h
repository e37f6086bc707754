#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "search/chessboard.h"

// A C stream that writes into memory, so a test can compare the exact bytes.
class MemoryStream {
  public:
    MemoryStream() : m_stream(open_memstream(&m_buffer, &m_size)) {}
    ~MemoryStream() {
        if (m_stream != nullptr) std::fclose(m_stream);
        std::free(m_buffer);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FILE* stream() const { return m_stream; }
    std::string text() {
        std::fflush(m_stream);
        return std::string(m_buffer, m_size);
    }

  private:
    char* m_buffer = nullptr;
    size_t m_size = 0;
    FILE* m_stream;
};

// Points the board's diagnostics stream at memory for the lifetime of the object.
class LogCapture {
  public:
    explicit LogCapture(ChessBoard& board) : m_board(board), m_previous(board.m_log) {
        m_board.setLogFile(m_memory.stream());
    }
    ~LogCapture() { m_board.setLogFile(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() { return m_memory.text(); }

  private:
    ChessBoard& m_board;
    FILE* m_previous;
    MemoryStream m_memory;
};
