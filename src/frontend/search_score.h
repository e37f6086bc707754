#pragma once

#include <cstdint>

#include "search/search_line.h"
#include "search/search_scores.h"

// The value of a best line as interfaces show it, in centipawns from the side to
// move's point of view: UCI's "score cp" and xboard's thinking lines give the same
// number. The search already counts a pawn as a hundred points and values each
// line for the side on move, so the value passes unchanged.
static_assert(POINTS_PER_PAWN == 100, "the search's points are centipawns");

constexpr int32_t centipawns(const SearchLine& line) {
    return line.score;
}
