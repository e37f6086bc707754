#include <gtest/gtest.h>

#include "movegen/attacks.h"
#include "movegen/generator_case.h"

namespace {

struct AttackCase {
    const char* setup;
    const char* square;
    bool byWhite;
    bool attacked;
};

void PrintTo(const AttackCase& c, std::ostream* out) {
    *out << c.setup << " / " << c.square << (c.byWhite ? " by White" : " by Black");
}

class SquareAttacks : public ::testing::TestWithParam<AttackCase> {};

TEST_P(SquareAttacks, MatchTheWayPiecesCapture) {
    const AttackCase& c = GetParam();
    Position board;
    ASSERT_TRUE(setUpPosition(board, c.setup));
    EXPECT_EQ(isSquareAttacked(board.m_board, squareNamed(c.square), c.byWhite), c.attacked);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SquareAttacks,
    ::testing::Values(
        // Pawns take diagonally forwards only, and never across the edge.
        AttackCase{"Pe4", "d5", true, true}, AttackCase{"Pe4", "f5", true, true},
        AttackCase{"Pe4", "e5", true, false}, AttackCase{"Pe4", "d3", true, false},
        AttackCase{"pe5", "d4", false, true}, AttackCase{"pe5", "d6", false, false},
        AttackCase{"Ph4", "a5", true, false}, AttackCase{"Pa4", "h5", true, false},
        // Colour decides: a white pawn does not attack for Black.
        AttackCase{"Pe4", "d5", false, false},
        // Jumps and steps.
        AttackCase{"Ng1", "f3", true, true}, AttackCase{"Ng1", "g3", true, false},
        AttackCase{"Ka1", "b2", true, true}, AttackCase{"Ka1", "c3", true, false},
        AttackCase{"Nh1", "a2", true, false},
        // Lines, open and blocked, by the right kind of slider.
        AttackCase{"ra8", "a1", false, true}, AttackCase{"ra8 Pa4", "a1", false, false},
        AttackCase{"ra8", "b7", false, false}, AttackCase{"bh8", "a1", false, true},
        AttackCase{"bh8 pd4", "a1", false, false}, AttackCase{"bh8", "h1", false, false},
        AttackCase{"qd1", "d8", false, true}, AttackCase{"qd1", "h5", false, true},
        AttackCase{"qd1", "e3", false, false},
        // A ray stops at the first piece even when that piece is a friend of the target.
        AttackCase{"Qd2 Nd5", "d8", true, false}, AttackCase{"Qd2", "d8", true, true},
        // A line never wraps from the h-file to the a-file of the next rank.
        AttackCase{"Rh1", "a2", true, false}));

}  // namespace
