#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "oracle/search_outcome.h"
#include "oracle/test_positions.h"
#include "search/engine.h"
#include "search/walk_access.h"

// Runs the engine and the reference on twin boards and collects both outcomes.

namespace oracle {

// Seeds for the tie-break draws: the ends of the range and a spread in between.
inline const std::vector<uint32_t>& testSeeds() {
    static const std::vector<uint32_t> seeds = {0u,          1u,          2u,          7u,
                                                12345u,      65535u,      65536u,      1700000000u,
                                                2147483647u, 2863311530u, 4000000000u, 4294967295u};
    return seeds;
}

// Line arrays as an earlier search may have left them, so that stale entries that
// a search copies show up in its best lines.
inline void fillStaleLines(Engine& board) {
    SearchState& walk = WalkAccess::of(board.searcher());
    for (uint32_t i = 0; i < MAX_LINE; ++i) {
        walk.m_pvMoves[i] = makeMoveWord(static_cast<Square>((i * 11) % SQUARE_COUNT),
                                         static_cast<int32_t>((i * 5 + 3) % SQUARE_COUNT)) |
                            (NO_JAIL << move_bits::JAIL_SHIFT);
        walk.m_pvScores[i] = static_cast<int32_t>(i * 37) - 500;
    }
}

// A test named after its position: the letters and digits of the name.
inline std::string positionTestName(const ::testing::TestParamInfo<TestPosition>& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
}

enum class Implementation { Optimised, Reference };

// thinkSeeded on one board, its thinking output captured.
SearchOutcome thinkOn(Engine& board, Implementation engine, uint32_t seed);

// The search alone from `ply`, with the preconditions think gives the root; at
// ply 0 the outcome's result is the chosen move word, below it the node's value.
SearchOutcome searchOn(Engine& board, Implementation engine, uint32_t seed, uint32_t ply = 0);

}  // namespace oracle
