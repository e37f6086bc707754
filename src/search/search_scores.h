#pragma once

#include <cstdint>

#include "board/chesspiece.h"

// Where a node's best value starts: inside the 32-bit range and symmetric around 0,
// far beyond any sum of material the search can reach. A node still at or beyond
// one of them when it ends found no candidate move.
constexpr int32_t MAXIMIZING_START = -2147483640;  // 0x80000008
constexpr int32_t MINIMIZING_START = +2147483640;  // 0x7ffffff8

constexpr bool foundNoCandidate(int32_t bestValue) {
    return bestValue <= MAXIMIZING_START || bestValue >= MINIMIZING_START;
}

// A piece's catalogue value in pawns counts this many points.
constexpr int32_t POINTS_PER_PAWN = 100;

// A tie takes the best place when k = 1 + trunc(r * 10.0 * (1 / 32768)) is 1, that
// is for the draws r below this limit: 3277 chances in 32768, about one in ten.
constexpr int32_t TIE_TAKES_BEST_BELOW = 3277;
static_assert(static_cast<int>(3276 * 10.0 * (1.0 / 32768)) == 0, "3276 must win its tie");
static_assert(static_cast<int>(3277 * 10.0 * (1.0 / 32768)) == 1, "3277 must lose its tie");

constexpr bool tieTakesBest(int32_t draw) {
    return draw < TIE_TAKES_BEST_BELOW;
}

// Deeper plies lean a little towards the side that waits: the static score of a
// move at ply p moves by p / 2 against the maximising side.
constexpr int32_t staticScore(int32_t material, bool maximizing, uint32_t ply) {
    const int32_t lean = static_cast<int32_t>(ply >> 1);
    return maximizing ? material - lean : material + lean;
}

// What taking a piece of each id is worth to the capturer; nothing for an empty
// square.
struct CaptureGains {
    int32_t of[piece_id::COUNT];
    constexpr CaptureGains() : of{} {
        for (int32_t id = 0; id < piece_id::COUNT; ++id) {
            of[id] = PIECE_CATALOGUE[id].value * POINTS_PER_PAWN;
        }
    }
};
inline constexpr CaptureGains CAPTURE_GAIN{};

// A pawn that reaches the last rank counts as a queen from then on.
constexpr int32_t PROMOTION_GAIN =
    (PIECE_CATALOGUE[piece_id::WHITE_QUEEN].value - PIECE_CATALOGUE[piece_id::WHITE_PAWN].value) *
    POINTS_PER_PAWN;
