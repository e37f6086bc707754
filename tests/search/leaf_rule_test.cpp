// The leaf rule: a line is worth the material after its last move, a side without
// a move is mated when its king is attacked and drawn when not, and quicker mates
// are worth more.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/move_text.h"
#include "board/position_setup.h"
#include "search/engine.h"
#include "search/search_scores.h"

namespace {

constexpr uint32_t SEED = 11;

// The chosen move's text and value after a search of `fen` to `depth`.
struct Choice {
    std::string move;
    int32_t value;
};

Choice searchFen(const char* fen, uint32_t depth, SearchRule rule = SearchRule::LEAF) {
    Engine board;
    EXPECT_EQ(setup::loadFen(fen, board.position()), nullptr) << fen;
    board.setMaxDepth(static_cast<int32_t>(depth));
    board.searcher().setRule(rule);
    const MoveWord move = board.searcher().chooseMove(SEED);
    if (board.isGameOver()) return {"none", 0};
    return {moveToText(move, false).c_str(), board.searcher().chosenLine().score};
}

constexpr int32_t mateFound(uint32_t matedAtPly) {
    return MATE_VALUE - static_cast<int32_t>(matedAtPly);
}

constexpr const char* BACK_RANK = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";

struct MateCase {
    const char* name;
    const char* fen;
    uint32_t depth;
    const char* move;
    int32_t value;
};

TEST(LeafRule, FindsMatesAndPrefersTheQuickest) {
    const MateCase cases[] = {
        // Depth 3 is the first to see that every reply loses the king.
        {"back rank, depth 3", BACK_RANK, 3, "a1a8", mateFound(1)},
        {"back rank, depth 4", BACK_RANK, 4, "a1a8", mateFound(1)},
        {"back rank, depth 5: a mate in two elsewhere is worth less", BACK_RANK, 5, "a1a8",
         mateFound(1)},
        {"Black mates in one", "7k/8/8/8/8/7r/6r1/K7 b - - 0 1", 3, "h3h1", mateFound(1)},
        {"two rooks mate in two", "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 5, "", mateFound(3)},
        {"king and rook mate in three", "8/k7/8/2K5/8/8/8/7R w - - 0 1", 7, "c5c6", mateFound(5)},
        // White's one move Kb1 is met by Rh1#: the mate comes at ply 2, which depth 4
        // sees.
        {"mated in one", "7k/8/8/8/8/7r/6r1/K7 w - - 0 1", 4, "a1b1", -mateFound(2)},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Choice choice = searchFen(c.fen, c.depth);
        if (c.move[0] != '\0') {
            EXPECT_EQ(choice.move, c.move);
        }
        EXPECT_EQ(choice.value, c.value);
    }
}

TEST(LeafRule, MateInOneNeedsTheDepthThatSeesTheKingLost) {
    for (const uint32_t depth : {1u, 2u}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        EXPECT_FALSE(isMateValue(searchFen(BACK_RANK, depth).value));
    }
}

// A stalemate is a draw, not a mate: every king move leaves Black stalemated, so
// the queen must move and free a square, keeping its worth.
TEST(LeafRule, StalemateIsADraw) {
    const char* queen = "7k/8/6Q1/8/8/8/8/K7 w - - 0 1";
    for (const uint32_t depth : {3u, 4u}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const Choice choice = searchFen(queen, depth);
        EXPECT_EQ(choice.value, 900);
        EXPECT_EQ(choice.move.substr(0, 2), "g6") << choice.move;
    }
}

// Where material cannot change within the depth, the value stays the same at every
// depth; the line sum's grows with it.
TEST(LeafRule, NoValueGrowsWithDepth) {
    const char* rookUp = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    for (uint32_t depth = 1; depth <= 5; ++depth) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        EXPECT_EQ(searchFen(rookUp, depth).value, 500);
    }
    EXPECT_GT(searchFen(rookUp, 4, SearchRule::LINE_SUM).value, 1000);
}

}  // namespace
