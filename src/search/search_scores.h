#pragma once

#include <cstdint>

#include "board/chesspiece.h"
#include "board/position.h"
#include "search/search_line.h"
#include "search/search_rule.h"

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

// A mate outweighs all material, and a quicker one outweighs a slower one: the side
// mated at ply p is worth MATE_VALUE - p to its opponent. Any material balance stays
// below the slowest mate: a side has at most its king and fifteen queens.
constexpr int32_t MATE_VALUE = 1000000;
constexpr int32_t SLOWEST_MATE = MATE_VALUE - static_cast<int32_t>(MAX_LINE);
constexpr int32_t MOST_MATERIAL =
    (PIECE_CATALOGUE[piece_id::WHITE_KING].value +
     (PIECES_PER_SIDE - 1) * PIECE_CATALOGUE[piece_id::WHITE_QUEEN].value) *
    POINTS_PER_PAWN;
static_assert(MOST_MATERIAL < SLOWEST_MATE, "no material reaches a mate's value");
static_assert(MATE_VALUE < -MAXIMIZING_START, "a mate is a candidate's value");

// A move's value under the rule: at the deepest ply, where no replies are searched,
// from its static score and the material after it; above it, from the static score
// and the value of the replies.
constexpr int32_t valueWithoutReplies(SearchRule rule, int32_t score, int32_t material) {
    return rule == SearchRule::LEAF ? material : score;
}
constexpr int32_t valueWithReplies(SearchRule rule, int32_t score, int32_t replies) {
    return rule == SearchRule::LEAF ? replies : score + replies;
}

constexpr bool isMateValue(int32_t value) {
    return value >= SLOWEST_MATE || value <= -SLOWEST_MATE;
}

// The leaf rule's value of a node at `ply` without candidates, for the side maximised for.
constexpr int32_t noCandidateValue(bool kingAttacked, bool maximizing, uint32_t ply) {
    const int32_t mated = MATE_VALUE - static_cast<int32_t>(ply);
    return !kingAttacked ? 0 : maximizing ? -mated : mated;
}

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
