// The score an interface is shown for a best line: the leaf rule's value as it is,
// or its mate in moves; the line sum's material at the end of the shown line, or
// the mate that line ends in; and xboard's form of a mate.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "frontend/search_score.h"

namespace {

// A line whose static scores are `scores`, ply by ply from the root.
SearchLine lineWith(int32_t value, std::initializer_list<int32_t> scores) {
    SearchLine line;
    line.score = value;
    for (const int32_t score : scores)
        line.scores[line.length++] = score;
    return line;
}

struct Case {
    const char* name;
    SearchLine line;
    SearchRule rule;
    RealLine shown;
    int32_t centipawns;
    int32_t mateIn;
    int32_t xboard;
};

TEST(ShownScore, BothRulesAndBothProtocolsForms) {
    const Case cases[] = {
        {"leaf: material",
         lineWith(500, {500, 500, 500}),
         SearchRule::LEAF,
         {3, false},
         500,
         0,
         500},
        {"leaf: the opponent mated at ply 1",
         lineWith(MATE_VALUE - 1, {0, 0, 0}),
         SearchRule::LEAF,
         {1, true},
         0,
         1,
         100001},
        {"leaf: the opponent mated at ply 5",
         lineWith(MATE_VALUE - 5, {0}),
         SearchRule::LEAF,
         {5, true},
         0,
         3,
         100003},
        {"leaf: mated at ply 2",
         lineWith(-(MATE_VALUE - 2), {0}),
         SearchRule::LEAF,
         {2, true},
         0,
         -1,
         -100001},
        {"leaf: mated at ply 4",
         lineWith(-(MATE_VALUE - 4), {0}),
         SearchRule::LEAF,
         {4, true},
         0,
         -2,
         -100002},
        // A pawn taken and taken back: the sum is 100, the material after the fourth
        // ply 0 once its lean of 1 is taken off.
        {"line sum: a capture taken back",
         lineWith(100, {100, 0, -1, 1}),
         SearchRule::LINE_SUM,
         {4, false},
         0,
         0,
         0},
        {"line sum: cut after the capture",
         lineWith(100, {100, 0, -1, 1}),
         SearchRule::LINE_SUM,
         {1, false},
         100,
         0,
         100},
        {"line sum: odd last ply",
         lineWith(2000, {500, 500, 499, 501}),
         SearchRule::LINE_SUM,
         {4, false},
         500,
         0,
         500},
        {"line sum: cut where the line stops being real",
         lineWith(2000, {500, 500, 499, 501}),
         SearchRule::LINE_SUM,
         {3, false},
         500,
         0,
         500},
        {"line sum: ends in a mate by the root side",
         lineWith(0, {0, 0, 0}),
         SearchRule::LINE_SUM,
         {3, true},
         0,
         2,
         100002},
        {"line sum: ends with the root side mated",
         lineWith(0, {0, 0}),
         SearchRule::LINE_SUM,
         {2, true},
         0,
         -1,
         -100001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownScore score = shownScore(c.line, c.rule, c.shown);
        EXPECT_EQ(score.centipawns, c.centipawns);
        EXPECT_EQ(score.mateIn, c.mateIn);
        EXPECT_EQ(xboardScore(score), c.xboard);
    }
}

}  // namespace
