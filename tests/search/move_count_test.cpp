/*
 * Compares the number of moves a search reports as considered with a full walk of the same tree,
 * from the initial position, from a position with special moves and after moves already played.
 * The walk has to run before the search, because thinking plays the chosen move and changes the
 * board. Depth and side to move must agree between the two, or they count different trees. The
 * last tests cover the count type itself, which joins two 64-bit halves and stays at its limit
 * instead of wrapping.
 */
#include <gtest/gtest.h>

#include "search_fixture.h"

namespace {

using namespace search_test;

struct InitialCount {
    uint32_t depth;
    // The total over all plies, not the last one alone: depth 2 gives 20 first moves plus 20
    // replies to each, 20 + 400 = 420.
    int64_t considered;
};

// Every generated destination of every node counts, refused and dropped moves
// included; from the initial position the figures grow with the tree.
constexpr InitialCount INITIAL_COUNTS[] = {{1, 20}, {2, 420}, {3, 9322}, {4, 207064}};

class InitialPositionCount : public testing::TestWithParam<InitialCount> {};

TEST_P(InitialPositionCount, MatchesTheFullTreeWalk) {
    const InitialCount expected = GetParam();
    Engine board;
    board.newGame();
    const int64_t walked = countGenerated(board.position(), expected.depth, true);

    prepare(board, true, expected.depth);
    board.searcher().thinkSeeded(1);

    // The walk is held to the fixed figure as well, so an error shared by walk and search still
    // shows.
    EXPECT_EQ(walked, expected.considered);
    EXPECT_EQ(board.searcher().movesConsidered(), expected.considered);
}

INSTANTIATE_TEST_SUITE_P(Depths, InitialPositionCount, testing::ValuesIn(INITIAL_COUNTS),
                         [](const testing::TestParamInfo<InitialCount>& info) {
                             // The depth makes the test name, so each depth may appear just once
                             // in the table.
                             return "Depth" + std::to_string(info.param.depth);
                         });

struct WalkCase {
    const char* name;
    bool mirror;
    uint32_t depth;
};

constexpr WalkCase SPECIAL_WALKS[] = {
    {"WhiteToMove", false, 3},
    {"BlackToMove", true, 3},
    {"WhiteDeeper", false, 4},
};

class SpecialMovesCount : public testing::TestWithParam<WalkCase> {};

TEST_P(SpecialMovesCount, MatchesTheFullTreeWalk) {
    const WalkCase& c = GetParam();
    // Mirroring swaps the colours, so the side to move changes with it and the mirrored tree is
    // searched for Black.
    const bool white = !c.mirror;
    Engine board;
    setUp(board, c.mirror ? mirrored(SPECIAL_MOVES) : SPECIAL_MOVES);
    const int64_t walked = countGenerated(board.position(), c.depth, white);

    prepare(board, white, c.depth);
    board.searcher().thinkSeeded(7);

    // Two counts of zero would agree, so the walk must first prove that it found moves.
    EXPECT_GT(walked, 0);
    EXPECT_EQ(board.searcher().movesConsidered(), walked);
}

INSTANTIATE_TEST_SUITE_P(Positions, SpecialMovesCount, testing::ValuesIn(SPECIAL_WALKS),
                         [](const testing::TestParamInfo<WalkCase>& info) {
                             return std::string(info.param.name);
                         });

// After 1. e4 the engine plays Black: the walk starts with Black's pawns.
TEST(MoveCount, BlackToMoveAfterAnOpeningMove) {
    Engine board;
    board.newGame();
    ASSERT_EQ(board.userMove("e2e4"), MOVE_OK);
    const int64_t walked = countGenerated(board.position(), 3, false);

    prepare(board, false, 3);
    board.searcher().thinkSeeded(3);

    EXPECT_EQ(board.searcher().movesConsidered(), walked);
}

// The count restarts with every search instead of adding up over a game.
TEST(MoveCount, RestartsWithEverySearch) {
    Engine board;
    board.newGame();
    prepare(board, true, 2);
    board.searcher().thinkSeeded(5);
    ASSERT_EQ(board.searcher().movesConsidered(), 420);

    // White's chosen move is now on the board, so the expected count is walked afresh for Black. A
    // count that carried on from the first search would be 420 too high.
    const int64_t walked = countGenerated(board.position(), 2, false);
    prepare(board, false, 2);
    board.searcher().thinkSeeded(5);
    EXPECT_EQ(board.searcher().movesConsidered(), walked);
}

// The exhaustive count's own arithmetic: exact across the halves, held at its limit.
TEST(MoveCountSum, CarriesAndSaturates) {
    const MoveCount full = MoveCount::limit();
    // Plain integers become counts with a high half of 0. In "both halves add", the low halves
    // give all ones + 2, which leaves 1 and carries 1, so the high half is 5 + 2 + 1 = 8. One
    // below the limit plus 1 reaches the limit exactly, while plus 2 would pass it and is held
    // there.
    const struct {
        const char* name;
        MoveCount a;
        MoveCount b;
        MoveCount sum;
    } cases[] = {
        {"small", 20, 400, 420},
        {"the low half carries", ~uint64_t{0}, 1, MoveCount::fromHalves(1, 0)},
        {"both halves add", MoveCount::fromHalves(5, ~uint64_t{0}), MoveCount::fromHalves(2, 2),
         MoveCount::fromHalves(8, 1)},
        {"the carry reaches the limit", MoveCount::fromHalves(~uint64_t{0}, ~uint64_t{0} - 1), 1,
         full},
        {"one past the limit stays", MoveCount::fromHalves(~uint64_t{0}, ~uint64_t{0} - 1), 2,
         full},
        {"the high halves overflow", MoveCount::fromHalves(uint64_t{1} << 63, 0),
         MoveCount::fromHalves(uint64_t{1} << 63, 0), full},
        {"the limit plus nothing", full, 0, full},
        {"the limit plus more", full, full, full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a + c.b, c.sum);
        EXPECT_EQ(c.b + c.a, c.sum);
        MoveCount small = c.a;
        small += c.b.low();
        // Only the low half of b was added, so the sum can be expected to match just when b has no
        // high half.
        if (c.b.high() == 0) {
            EXPECT_EQ(small, c.sum);
        }
    }
    EXPECT_TRUE(full.saturated());
    EXPECT_FALSE(MoveCount::fromHalves(~uint64_t{0}, ~uint64_t{0} - 1).saturated());
}

// The values lie around places where digits are easily lost: 999999999 and 1000000000 on either
// side of a tenth digit, and 2^64 - 1 and 2^64 where the high half begins. Adding 1000000000 to
// 2^64 checks that both halves enter the same decimal number.
TEST(MoveCountSum, WritesEveryDigit) {
    const std::pair<MoveCount, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {1000000000, "1000000000"},
        {999999999, "999999999"},
        {~uint64_t{0}, "18446744073709551615"},
        {MoveCount::fromHalves(1, 0), "18446744073709551616"},
        {MoveCount::fromHalves(1, 1000000000), "18446744074709551616"},
        {MoveCount::limit(), "340282366920938463463374607431768211455"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_STREQ(count.decimal().text, text);
    }
}

}  // namespace
