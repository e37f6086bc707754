// The one coordinate-move reader under each protocol's rules: where UCI and xboard
// read the same text differently, and where they agree.

#include <gtest/gtest.h>

#include <string>

#include "board/move_text.h"
#include "board/position.h"
#include "board/position_setup.h"
#include "frontend/coordinate_moves.h"

namespace {

// White pawns on e2 and e7, e8 free: a double step and a promotion.
constexpr const char* PROMOTION_FEN = "k7/4P3/8/8/8/8/4P3/4K3 w - - 0 1";

struct ReadCase {
    const char* text;
    const char* uci;     // the move read, or the reason for the refusal
    const char* xboard;  // the same under xboard's rules
};

const ReadCase READ_CASES[] = {
    {"e2e4", "e2e4", "e2e4"},
    {"e2", "not a move: e2", "not a move: e2"},
    {"E2E4", "not a move: E2E4", "e2e4"},
    // An xboard move is the start of its line.
    {"e2e4 and more", "not a move: e2e4 and more", "e2e4"},
    {"e2e4q", "only a promotion has a fifth letter: e2e4q", "e2e4"},
    // xboard leaves the legality to the piece's generator, when the move is made.
    {"e2e5", "illegal move: e2e5", "e2e5"},
    {"e7e8", "a promotion needs the piece's letter: e7e8", "e7e8q"},
    {"e7e8n", "e7e8n", "e7e8n"},
    {"e7e8r", "e7e8r", "e7e8r"},
    {"e7e8N", "unknown promotion piece: e7e8N", "e7e8n"},
    {"e7e8?", "unknown promotion piece: e7e8?", "e7e8q"},
    {"e7e8\n", "unknown promotion piece: e7e8\n", "e7e8q"},
    {"e7e8k", "unknown promotion piece: e7e8k", "unknown promotion piece: e7e8k"},
};

std::string outcome(const Position& board, const char* text, const MoveReading& rules) {
    MoveWord move = 0;
    std::string reason;
    if (!readCoordinateMove(board, true, text, rules, move, reason)) return reason;
    return moveToText(move, false).c_str();
}

TEST(CoordinateMoves, EachProtocolReadsByItsOwnRules) {
    Position board;
    ASSERT_EQ(setup::loadFen(PROMOTION_FEN, board), nullptr);
    for (const ReadCase& c : READ_CASES) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(outcome(board, c.text, UCI_MOVES), c.uci);
        EXPECT_EQ(outcome(board, c.text, XBOARD_MOVES), c.xboard);
    }
}

// The legal move under the full rules carries its generator's flags, so that it can
// be taken back: castling moves the rook.
TEST(CoordinateMoves, TheFullRulesGiveTheMoveWithItsFlags) {
    Position board;
    ASSERT_EQ(setup::loadFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1", board), nullptr);
    MoveWord move = 0;
    std::string reason;
    ASSERT_TRUE(readCoordinateMove(board, true, "e1g1", UCI_MOVES, move, reason)) << reason;
    EXPECT_TRUE(isCastlingMove(move));
}

}  // namespace
