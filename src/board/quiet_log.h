#pragma once

#include <cstdio>

#include "board/position.h"

// Closes a position's diagnostics stream for a scope and gives the stream back at
// its end: for moves made where a refusal is no news, such as a set-up tried on a
// scratch board or the moves a walk makes that writes nothing.
class QuietLog {
  public:
    explicit QuietLog(Position& position) : m_position(position), m_saved(position.m_log) {
        position.setLogFile(nullptr);
    }
    ~QuietLog() { m_position.setLogFile(m_saved); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

  private:
    Position& m_position;
    FILE* m_saved;
};
