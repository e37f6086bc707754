#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/chessboard.h"
#include "frontend/globals.h"
#include "frontend/protocol_limits.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"

// What the two front-end targets share: the program's globals set up once as the
// loops have them, cheap searches, and the input read the way the loops read it.

// Searches stay at depth 1 or 2; a deeper "sd " or "d" is undone after its check.
constexpr uint32_t FUZZ_DEPTH = 2;

// Enough lines for a short game per input; the engine searches after most of them.
constexpr int FUZZ_MAX_LINES = 96;

// Standard output goes nowhere, so the fuzzer's own report stays readable; the log
// and the engine's diagnostics go to a real stream, so their formatting runs.
inline void setUpFrontEndGlobals() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    g_logFile = std::fopen("/dev/null", "w");
    if (g_logFile == nullptr) std::abort();
}

inline void startFuzzGame() {
    g_board.newGame();
    g_board.setMaxDepth(static_cast<int32_t>(FUZZ_DEPTH));
}

// The depth a depth text must leave: the typed value when the engine takes it,
// otherwise the old depth. Values beyond the 32-bit range never wrap into a valid one.
inline uint32_t expectedDepth(const char* text, uint32_t oldDepth) {
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value < 1 || value > static_cast<long long>(MAX_DEPTH)) return oldDepth;
    return static_cast<uint32_t>(value);
}

inline void checkDepthAfter(const char* depthText, uint32_t oldDepth) {
    fuzzRequire(g_board.getMaxDepth() == expectedDepth(depthText, oldDepth),
                "the depth text was not taken as typed", depthText);
    if (g_board.getMaxDepth() > FUZZ_DEPTH) g_board.setMaxDepth(static_cast<int32_t>(FUZZ_DEPTH));
}

inline void checkBoardAfter(const char* line) {
    const std::string fault = boardFault(g_board);
    fuzzRequire(fault.empty(), "the board is inconsistent", fault + " after " + line);
}

// Calls `handle` with every read the loops would make of this input: up to and
// including a newline, at most 127 characters. Stops when it returns false.
template <typename Handler>
void forEachRead(const uint8_t* data, size_t size, Handler handle) {
    if (size == 0) return;
    FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (input == nullptr) std::abort();
    char line[LINE_BUFFER_SIZE];
    for (int n = 0; n < FUZZ_MAX_LINES && std::fgets(line, sizeof line, input); ++n) {
        if (!handle(static_cast<const char*>(line))) break;
    }
    std::fclose(input);
}
