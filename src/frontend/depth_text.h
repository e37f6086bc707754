#pragma once

#include <cstdint>

#include "search/searcher.h"

// What a depth text outside the 32-bit range reads as: a depth the engine refuses.
constexpr int32_t OUT_OF_RANGE_DEPTH = static_cast<int32_t>(MAX_DEPTH + 1);

// A depth as typed: leading white space, an optional sign, decimal digits up to the
// first other character; 0 when there are no digits. A value beyond 32 bits reads as
// OUT_OF_RANGE_DEPTH, so it can never wrap round into an accepted depth.
int32_t parseDepthText(const char* text);
