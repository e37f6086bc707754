#include <gtest/gtest.h>

#include "search_fixture.h"

namespace {

using namespace search_test;

// A capture that wins material but leaves the mover's own king attacked.
struct TemptingCapture {
    const char* name;
    Placements position;
    const char* capture;  // White's view; mirrored for Black
};

const TemptingCapture TEMPTING_CAPTURES[] = {
    {"KingTakesDefendedPawn",
     {{piece_id::WHITE_KING, "e4"},
      {piece_id::BLACK_PAWN, "d5"},
      {piece_id::BLACK_PAWN, "c6"},
      {piece_id::BLACK_KING, "h8"}},
     "e4d5"},
    {"PinnedRookTakesQueen",
     {{piece_id::WHITE_KING, "e1"},
      {piece_id::WHITE_ROOK, "e2"},
      {piece_id::BLACK_ROOK, "e8"},
      {piece_id::BLACK_QUEEN, "a2"},
      {piece_id::BLACK_KING, "h8"}},
     "e2a2"},
};

constexpr bool BOTH_SIDES[] = {true, false};

class TemptingCaptureChoice : public testing::TestWithParam<TemptingCapture> {};

// Without a reply search nothing tells the engine that its king hangs, so the root
// rule drops the capture: it is searched like every move, and neither played nor
// shown in a best line.
TEST_P(TemptingCaptureChoice, IsSearchedButDroppedAtDepthOne) {
    const TemptingCapture& c = GetParam();
    for (const bool white : BOTH_SIDES) {
        SCOPED_TRACE(white ? "White" : "Black");
        Engine board;
        setUp(board, white ? c.position : mirrored(c.position));
        const int64_t generated = countGenerated(board.position(), 1, white);
        prepare(board, white, 1);
        board.searcher().thinkSeeded(11);

        const std::string capture = white ? c.capture : mirroredMove(c.capture);
        EXPECT_FALSE(board.isGameOver());
        EXPECT_STRNE(board.getMoveText(), capture.c_str());
        EXPECT_EQ(board.searcher().movesConsidered(), generated);
        EXPECT_GT(filledLines(board), 0u);
        for (uint32_t i = 0; i < filledLines(board); ++i) {
            EXPECT_EQ(bestLine(board, i).length, 1u) << "line " << i;
            EXPECT_NE(moveToText(bestLine(board, i).moves[0], false).c_str(), capture)
                << "line " << i;
        }
    }
}

// From depth 2 on the reply that takes the king drops the capture.
TEST_P(TemptingCaptureChoice, IsNeverChosenWithAReplySearch) {
    const TemptingCapture& c = GetParam();
    for (const bool white : BOTH_SIDES) {
        const std::string capture = white ? c.capture : mirroredMove(c.capture);
        for (uint32_t depth = 2; depth <= 4; ++depth) {
            for (uint32_t seed = 0; seed < 3; ++seed) {
                SCOPED_TRACE(std::string(white ? "White" : "Black") + " depth " +
                             std::to_string(depth) + " seed " + std::to_string(seed));
                Engine board;
                setUp(board, white ? c.position : mirrored(c.position));
                prepare(board, white, depth);
                board.searcher().thinkSeeded(seed);

                EXPECT_FALSE(board.isGameOver());
                EXPECT_STRNE(board.getMoveText(), capture.c_str());
                const uint32_t filled = filledLines(board);
                EXPECT_GT(filled, 0u);
                for (uint32_t i = 0; i < filled; ++i) {
                    EXPECT_NE(moveToText(bestLine(board, i).moves[0], false).c_str(), capture)
                        << "line " << i;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, TemptingCaptureChoice, testing::ValuesIn(TEMPTING_CAPTURES),
                         [](const testing::TestParamInfo<TemptingCapture>& info) {
                             return std::string(info.param.name);
                         });

// A king left en prise is taken at the root like any other piece, for its full
// value, whatever the depth.
const Placements KING_EN_PRISE = {
    {piece_id::WHITE_KING, "a1"},
    {piece_id::WHITE_QUEEN, "d1"},
    {piece_id::BLACK_KING, "d8"},
    {piece_id::BLACK_PAWN, "h7"},
};

struct KingCaptureValue {
    uint32_t depth;
    int32_t value;  // the material after the capture, once per ply
};

constexpr KingCaptureValue KING_CAPTURE_VALUES[] = {{1, 66300}, {2, 132600}};

TEST(RootKingCapture, IsChosenForTheKingsValue) {
    for (const bool white : BOTH_SIDES) {
        for (const KingCaptureValue& c : KING_CAPTURE_VALUES) {
            SCOPED_TRACE(std::string(white ? "White" : "Black") + " depth " +
                         std::to_string(c.depth));
            Engine board;
            setUp(board, white ? KING_EN_PRISE : mirrored(KING_EN_PRISE));
            prepare(board, white, c.depth);
            board.searcher().thinkSeeded(19);

            const std::string capture = white ? "d1d8" : mirroredMove("d1d8");
            EXPECT_STREQ(board.getMoveText(), capture.c_str());
            EXPECT_EQ(bestLine(board, 0).score, c.value);
            EXPECT_EQ(moveToText(bestLine(board, 0).moves[0], true).c_str(), capture + "*");
        }
    }
}

// The rook's ray to the right is listed before its ray to the left, so d4h4 is the
// first of two captures of equal value and d4a4 the later one.
const Placements TWO_EQUAL_CAPTURES = {
    {piece_id::WHITE_ROOK, "d4"}, {piece_id::WHITE_KING, "h1"}, {piece_id::BLACK_PAWN, "h4"},
    {piece_id::BLACK_PAWN, "a4"}, {piece_id::BLACK_KING, "a8"},
};

TEST(TieBreak, LaterEqualCaptureWinsAboutOneDrawInTen) {
    constexpr uint32_t SEEDS = 1000;
    uint32_t first = 0;
    uint32_t later = 0;
    Engine board;
    for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
        setUp(board, TWO_EQUAL_CAPTURES);
        prepare(board, true, 1);
        board.searcher().thinkSeeded(seed);
        const std::string chosen = board.getMoveText();
        if (chosen == "d4h4") {
            ++first;
        } else if (chosen == "d4a4") {
            ++later;
        } else {
            ADD_FAILURE() << "seed " << seed << " chose " << chosen;
        }
    }
    EXPECT_EQ(first + later, SEEDS);
    // 3277 chances in 32768 per draw: about 100 of 1000.
    EXPECT_GE(later, 50u);
    EXPECT_LE(later, 160u);
}

TEST(TieBreak, SameSeedSameChoice) {
    Engine board;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        setUp(board, TWO_EQUAL_CAPTURES);
        prepare(board, true, 1);
        board.searcher().thinkSeeded(seed);
        const std::string once = board.getMoveText();
        // The move made passed the turn to Black: White is to move again.
        setUp(board, TWO_EQUAL_CAPTURES);
        prepare(board, true, 1);
        board.searcher().thinkSeeded(seed);
        EXPECT_EQ(board.getMoveText(), once) << "seed " << seed;
    }
}

// Ra8 mates. Every Black reply then leaves the king to White's capture at ply 2,
// so at depth 3 Black has no candidate, the reply search yields 0 and the mate is
// worth its static score alone, while every other move loses the lean of ply 2.
const Placements BACK_RANK_MATE = {
    {piece_id::WHITE_KING, "g6"},
    {piece_id::WHITE_ROOK, "a1"},
    {piece_id::BLACK_KING, "h8"},
    {piece_id::BLACK_ROOK, "h2"},
};

TEST(MateInOne, IsPlayedAtDepthThree) {
    for (const bool white : BOTH_SIDES) {
        const std::string mate = white ? "a1a8" : mirroredMove("a1a8");
        for (uint32_t seed = 0; seed < 10; ++seed) {
            SCOPED_TRACE(std::string(white ? "White" : "Black") + " seed " + std::to_string(seed));
            Engine board;
            setUp(board, white ? BACK_RANK_MATE : mirrored(BACK_RANK_MATE));
            prepare(board, white, 3);
            board.searcher().thinkSeeded(seed);

            EXPECT_STREQ(board.getMoveText(), mate.c_str());
            const SearchLine& best = bestLine(board, 0);
            EXPECT_EQ(moveToText(best.moves[0], false).c_str(), mate);
            EXPECT_EQ(best.score, 0);
            EXPECT_EQ(best.scores[0], 0);
            EXPECT_LT(bestLine(board, 1).score, 0);
        }
    }
}

}  // namespace
