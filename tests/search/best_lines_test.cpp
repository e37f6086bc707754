#include <gtest/gtest.h>

#include "search_fixture.h"

namespace {

using namespace search_test;

constexpr bool BOTH_SIDES[] = {true, false};

void expectEmptyFrom(const Engine& board, uint32_t first) {
    for (uint32_t i = first; i < board.searcher().bestLineCount(); ++i) {
        EXPECT_EQ(bestLine(board, i).score, EMPTY_LINE_SCORE) << "line " << i;
        EXPECT_EQ(bestLine(board, i).length, 0u) << "line " << i;
    }
}

struct FewCandidates {
    const char* name;
    Placements position;
    uint32_t depth;
    std::vector<std::string> rootMoves;  // best first
};

// All of a lone king's steps are worth the same, so each later one goes above.
// With the b-file covered only a1a2 survives the reply search.
const FewCandidates FEW_CANDIDATES[] = {
    {"LoneKing",
     {{piece_id::WHITE_KING, "a1"}, {piece_id::BLACK_KING, "h8"}},
     1,
     {"a1b2", "a1a2", "a1b1"}},
    {"KingWithOneSafeStep",
     {{piece_id::WHITE_KING, "a1"}, {piece_id::BLACK_ROOK, "b8"}, {piece_id::BLACK_KING, "h8"}},
     2,
     {"a1a2"}},
};

class FewerThanEight : public testing::TestWithParam<FewCandidates> {};

TEST_P(FewerThanEight, LeaveTheOtherRecordsEmpty) {
    const FewCandidates& c = GetParam();
    Engine board;
    setUp(board, c.position);
    prepare(board, true, c.depth);
    board.searcher().thinkSeeded(21);

    const uint32_t filled = static_cast<uint32_t>(c.rootMoves.size());
    ASSERT_EQ(filledLines(board), filled);
    for (uint32_t i = 0; i < filled; ++i) {
        EXPECT_EQ(moveToText(bestLine(board, i).moves[0], false).c_str(), c.rootMoves[i])
            << "line " << i;
        EXPECT_EQ(bestLine(board, i).length, c.depth) << "line " << i;
    }
    expectEmptyFrom(board, filled);
}

INSTANTIATE_TEST_SUITE_P(Positions, FewerThanEight, testing::ValuesIn(FEW_CANDIDATES),
                         [](const testing::TestParamInfo<FewCandidates>& info) {
                             return std::string(info.param.name);
                         });

// Seventeen candidates at depth 1, each worth the material after it: the rook's
// rays right, left, up and down each end in a capture, then the king steps.
const Placements MANY_CANDIDATES = {
    {piece_id::WHITE_ROOK, "d4"}, {piece_id::WHITE_KING, "h1"},   {piece_id::BLACK_KNIGHT, "h4"},
    {piece_id::BLACK_PAWN, "a4"}, {piece_id::BLACK_KNIGHT, "d8"}, {piece_id::BLACK_PAWN, "d1"},
    {piece_id::BLACK_KING, "h8"},
};

struct RankedLine {
    int32_t score;
    const char* move;
};

// A later line of equal score goes above the older ones (d4d8 above d4h4, d4d1
// above d4a4); once all eight are filled, a line only equal to the last record's
// score stays out (d4d6, d4d7, d4d3, d4d2 and the king steps), so the earliest quiet
// moves keep their places.
constexpr RankedLine MANY_CANDIDATES_RANKED[] = {
    {0, "d4d8*"},   {0, "d4h4*"},   {-200, "d4d1*"}, {-200, "d4a4*"},
    {-300, "d4d5"}, {-300, "d4b4"}, {-300, "d4c4"},  {-300, "d4g4"},
};

TEST(MoreThanEight, KeepTheEightBestByValueNewestFirst) {
    Engine board;
    for (uint32_t seed = 0; seed < 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        setUp(board, MANY_CANDIDATES);
        prepare(board, true, 1);
        board.searcher().thinkSeeded(seed);
        ASSERT_EQ(board.searcher().bestLineCount(), BEST_LINE_COUNT);
        for (uint32_t i = 0; i < BEST_LINE_COUNT; ++i) {
            const SearchLine& line = bestLine(board, i);
            EXPECT_EQ(line.score, MANY_CANDIDATES_RANKED[i].score) << "line " << i;
            EXPECT_EQ(lineMoves(line), MANY_CANDIDATES_RANKED[i].move) << "line " << i;
        }
    }
}

// Bare kings far apart: nothing can be captured, so every line is quiet and its
// static scores show only the lean of the deeper plies.
const Placements BARE_KINGS = {{piece_id::WHITE_KING, "a1"}, {piece_id::BLACK_KING, "h8"}};

struct QuietLine {
    uint32_t depth;
    std::vector<int32_t> scores;
    int32_t value;
};

const QuietLine QUIET_LINES[] = {
    {4, {0, 0, -1, 1}, 0},
    {5, {0, 0, -1, 1, -2}, -2},
};

class QuietLineScores : public testing::TestWithParam<QuietLine> {};

TEST_P(QuietLineScores, LeanByHalfThePly) {
    const QuietLine& c = GetParam();
    for (const bool white : BOTH_SIDES) {
        SCOPED_TRACE(white ? "White" : "Black");
        Engine board;
        setUp(board, white ? BARE_KINGS : mirrored(BARE_KINGS));
        prepare(board, white, c.depth);
        board.searcher().thinkSeeded(13);

        ASSERT_EQ(filledLines(board), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(bestLine(board, i).length, c.depth) << "line " << i;
            EXPECT_EQ(lineScores(bestLine(board, i)), c.scores) << "line " << i;
            EXPECT_EQ(bestLine(board, i).score, c.value) << "line " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, QuietLineScores, testing::ValuesIn(QUIET_LINES),
                         [](const testing::TestParamInfo<QuietLine>& info) {
                             return "Depth" + std::to_string(info.param.depth);
                         });

struct PromotionLine {
    const char* name;
    const char* pawn;  // White's pawn; Black's is its mirror
    const char* rootMove;
    uint32_t depth;
    uint32_t promotionPly;
    std::vector<int32_t> scores;
    int32_t value;
};

// From the promotion on, the pawn counts as a queen: 900 instead of 100.
const PromotionLine PROMOTION_LINES[] = {
    {"AtTheRoot", "a7", "a7a8q", 2, 0, {900, 900}, 1800},
    {"AtPlyTwo", "a6", "a6a7", 3, 2, {100, 100, 899}, 1099},
};

class PromotionInSearch : public testing::TestWithParam<PromotionLine> {};

TEST_P(PromotionInSearch, CountsTheNewQueen) {
    const PromotionLine& c = GetParam();
    const Placements position = {
        {piece_id::WHITE_PAWN, c.pawn}, {piece_id::WHITE_KING, "e1"}, {piece_id::BLACK_KING, "h5"}};
    for (const bool white : BOTH_SIDES) {
        SCOPED_TRACE(white ? "White" : "Black");
        Engine board;
        setUp(board, white ? position : mirrored(position));
        prepare(board, white, c.depth);
        board.searcher().thinkSeeded(17);

        const SearchLine& best = bestLine(board, 0);
        const std::string promotion = white ? "a7a8q" : mirroredMove("a7a8q");
        EXPECT_EQ(best.score, c.value);
        EXPECT_EQ(lineScores(best), c.scores);
        EXPECT_EQ(moveToText(best.moves[c.promotionPly], true).c_str(), promotion);
        const std::string chosen = white ? c.rootMove : mirroredMove(c.rootMove);
        EXPECT_STREQ(board.getMoveText(), chosen.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, PromotionInSearch, testing::ValuesIn(PROMOTION_LINES),
                         [](const testing::TestParamInfo<PromotionLine>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
