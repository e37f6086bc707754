#pragma once

#include <string>

#include "search/engine.h"
#include "support/memory_stream.h"

// Points the board's diagnostics stream at memory for the lifetime of the object.
class LogCapture {
  public:
    explicit LogCapture(Position& board) : m_board(board), m_previous(board.m_log) {
        m_board.setLogFile(m_memory.stream());
    }
    explicit LogCapture(Engine& engine) : LogCapture(engine.position()) {}
    ~LogCapture() { m_board.setLogFile(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() { return m_memory.text(); }

  private:
    Position& m_board;
    FILE* m_previous;
    MemoryStream m_memory;
};
