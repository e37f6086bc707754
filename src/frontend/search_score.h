#pragma once

#include <cstdint>

#include "search/principal_line.h"
#include "search/search_line.h"
#include "search/search_rule.h"
#include "search/search_scores.h"

// The score of a best line as interfaces show it, from the side to move's point of
// view: a mate, or else centipawns. Both protocols take their number from here.
static_assert(POINTS_PER_PAWN == 100, "the search's points are centipawns");

struct ShownScore {
    int32_t centipawns = 0;
    // Moves to the mate: positive when the side to move mates, negative when it is
    // mated; 0 for no mate.
    int32_t mateIn = 0;
};

namespace shown_score_detail {

// The side to move is mated `plies` half-moves down the line when the count is
// even, its opponent when it is odd; a mate in N takes 2N - 1 plies.
constexpr int32_t mateInMovesAfter(uint32_t plies) {
    const auto moves = static_cast<int32_t>((plies + 1) / 2);
    return plies % 2 == 1 ? moves : -moves;
}

// The material after the line's move at `ply`: its static score without the lean.
constexpr int32_t materialAt(const SearchLine& line, uint32_t ply) {
    const auto lean = static_cast<int32_t>(ply >> 1);
    return ply % 2 == 0 ? line.scores[ply] + lean : line.scores[ply] - lean;
}

}  // namespace shown_score_detail

// `shown` is the part of the line the interface is shown (realLine). The leaf rule's
// value is the score itself. The line sum's value adds up the plies, which no
// interface can read: the line shows the material at its end instead, or the mate it
// ends in.
constexpr ShownScore shownScore(const SearchLine& line, SearchRule rule, const RealLine& shown) {
    using namespace shown_score_detail;
    if (rule == SearchRule::LEAF) {
        if (!isMateValue(line.score)) return {line.score, 0};
        const int32_t distance = line.score > 0 ? line.score : -line.score;
        return {0, mateInMovesAfter(static_cast<uint32_t>(MATE_VALUE - distance))};
    }
    if (shown.endsInMate) return {0, mateInMovesAfter(shown.length)};
    if (shown.length == 0) return {};
    return {materialAt(line, shown.length - 1), 0};
}

// xboard's form: a mate in N is 100000 + N, being mated in N is -(100000 + N).
constexpr int32_t XBOARD_MATE_SCORE = 100000;

constexpr int32_t xboardScore(const ShownScore& score) {
    if (score.mateIn > 0) return XBOARD_MATE_SCORE + score.mateIn;
    if (score.mateIn < 0) return -XBOARD_MATE_SCORE + score.mateIn;
    return score.centipawns;
}
