#pragma once

#include <cstdio>

#include "frontend/protocol_limits.h"

// The next piece of standard input: up to and including a newline, at most 127
// characters. False at the end of input.
inline bool readInputLine(char (&line)[LINE_BUFFER_SIZE]) {
    return std::fgets(line, LINE_BUFFER_SIZE, stdin) != nullptr;
}
