#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/position_setup.h"
#include "board/quiet_log.h"
#include "search/engine.h"

// Helpers shared by the fuzz targets.

// A broken rule ends the run the way a crash does, so libFuzzer keeps the input.
inline void fuzzRequire(bool holds, const char* rule, const std::string& detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s%s%s\n", rule, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

// " in " and the board's position as FEN, for the detail of a broken rule.
inline std::string inPosition(const Position& board, bool white) {
    return " in " + setup::fenOf(board, white);
}

// The input cut after every newline, each piece keeping its newline; the last one
// may lack it. Bytes after a NUL inside a piece stay in the piece, but a reader of
// C strings never sees them, exactly as for a line read from a stream.
inline std::vector<std::string> splitLines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') continue;
        lines.emplace_back(reinterpret_cast<const char*>(data + start), i + 1 - start);
        start = i + 1;
    }
    if (start < size) lines.emplace_back(reinterpret_cast<const char*>(data + start), size - start);
    return lines;
}
