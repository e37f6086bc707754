#pragma once

#include <cstdint>
#include <limits>

// The next half-move count. The parity says who is to move, so a count that would
// leave the 32-bit range starts again at 0: still the right side, never negative.
constexpr int32_t nextPly(int32_t ply) {
    return ply == std::numeric_limits<int32_t>::max() ? 0 : ply + 1;
}

// The count before the last half-move, the inverse of nextPly: the parity flips back.
constexpr int32_t previousPly(int32_t ply) {
    return ply == 0 ? std::numeric_limits<int32_t>::max() : ply - 1;
}

constexpr bool whiteToMoveAt(int32_t ply) {
    return ply % 2 == 0;
}
