/*
 * Checks rooks, bishops and queens, whose rays run until the edge, stop before a friend and
 * include the first enemy they meet. The expected text also fixes the visiting order, which
 * differs by piece: a rook finishes one ray before the next, while bishops and queens advance
 * several rays together, file by file.
 */
#include <gtest/gtest.h>

#include "generator_case.h"

namespace {

class RookMoves : public testing::TestWithParam<GeneratorCase> {};

// In StopsBeforeFriendOnEnemy the right ray gives e4 and ends before the knight on f4, and the
// upward ray gives d5 and d6 and ends on the pawn.
TEST_P(RookMoves, WalksRightLeftUpDown) {
    EXPECT_EQ(generatedFor(generateRookMoves, GetParam()), GetParam().expected);
}

const GeneratorCase ROOK_CASES[] = {
    {"A1OpenBoard", "Ra1", "a1", "b1 c1 d1 e1 f1 g1 h1 a2 a3 a4 a5 a6 a7 a8"},
    {"H1OpenBoard", "Rh1", "h1", "g1 f1 e1 d1 c1 b1 a1 h2 h3 h4 h5 h6 h7 h8"},
    {"A8OpenBoard", "ra8", "a8", "b8 c8 d8 e8 f8 g8 h8 a7 a6 a5 a4 a3 a2 a1"},
    {"D4OpenBoard", "Rd4", "d4", "e4 f4 g4 h4 c4 b4 a4 d5 d6 d7 d8 d3 d2 d1"},
    {"StopsBeforeFriendOnEnemy", "Rd4 Nf4 pd6", "d4", "e4 c4 b4 a4 d5 d6 d3 d2 d1"},
    {"BlackStopsBeforeFriendOnEnemy", "rd4 Nf4 pd6", "d4", "e4 f4 c4 b4 a4 d5 d3 d2 d1"},
    {"BoxedIn", "Rd4 qe4 Pc4 kd5 Bd3", "d4", "e4 d5"},
};
INSTANTIATE_TEST_SUITE_P(Rays, RookMoves, testing::ValuesIn(ROOK_CASES), caseName);

class BishopMoves : public testing::TestWithParam<GeneratorCase> {};

// At each file the upper square comes before the lower one, so d4 gives e5 e3, then f6 f2.
TEST_P(BishopMoves, SweepsRightThenLeftNearestFirst) {
    EXPECT_EQ(generatedFor(generateBishopMoves, GetParam()), GetParam().expected);
}

const GeneratorCase BISHOP_CASES[] = {
    {"D4OpenBoard", "Bd4", "d4", "e5 e3 f6 f2 g7 g1 h8 c5 c3 b6 b2 a7 a1"},
    {"H8AllFromLeftSweep", "Bh8", "h8", "g7 f6 e5 d4 c3 b2 a1"},
    {"A1AllFromRightSweep", "Ba1", "a1", "b2 c3 d4 e5 f6 g7 h8"},
    // One ray of a sweep runs off the top while the other goes on.
    {"B7UpperRayEndsFirst", "Bb7", "b7", "c8 c6 d5 e4 f3 g2 h1 a8 a6"},
    {"A4NoWrap", "Ba4", "a4", "b5 b3 c6 c2 d7 d1 e8"},
    {"H4NoWrap", "bh4", "h4", "g5 g3 f6 f2 e7 e1 d8"},
    {"C1BehindOwnPawns", "Bc1 Pb2 Pd2", "c1", ""},
    {"CaptureAndFriendEndRays", "Bd4 pf6 Pb2", "d4", "e5 e3 f6 f2 g1 c5 c3 b6 a7"},
    {"FriendClosesOneRayOnly", "Bd4 Pe5", "d4", "e3 f2 g1 c5 c3 b6 b2 a7 a1"},
    {"BlackCapturesAndStops", "bd4 Pe5 pc3", "d4", "e5 e3 f2 g1 c5 b6 a7"},
};
// The two rays of a sweep must end independently. With a friend on e5 the upper ray closes at
// once, yet e3, f2 and g1 are still listed.
INSTANTIATE_TEST_SUITE_P(Sweeps, BishopMoves, testing::ValuesIn(BISHOP_CASES), caseName);

class QueenMoves : public testing::TestWithParam<GeneratorCase> {};

// Each file gives the straight square, then the upper and lower diagonal ones, as in e4 e5 e3. The
// file the queen stands on comes last, upward and then downward.
TEST_P(QueenMoves, SweepsThreeRaysEachSideThenVerticals) {
    EXPECT_EQ(generatedFor(generateQueenMoves, GetParam()), GetParam().expected);
}

const GeneratorCase QUEEN_CASES[] = {
    {"D4OpenBoard", "Qd4", "d4",
     "e4 e5 e3 f4 f6 f2 g4 g7 g1 h4 h8 c4 c5 c3 b4 b6 b2 a4 a7 a1 d5 d6 d7 d8 d3 d2 d1"},
    {"D4Blocked", "Qd4 pf6 Pb2 rd7 Ne4", "d4",
     "e5 e3 f6 f2 g1 c4 c5 c3 b4 b6 a4 a7 d5 d6 d7 d3 d2 d1"},
    {"A1OpenBoard", "Qa1", "a1", "b1 b2 c1 c3 d1 d4 e1 e5 f1 f6 g1 g7 h1 h8 a2 a3 a4 a5 a6 a7 a8"},
    {"H8OpenBoard", "qh8", "h8", "g8 g7 f8 f6 e8 e5 d8 d4 c8 c3 b8 b2 a8 a1 h7 h6 h5 h4 h3 h2 h1"},
    // The diagonals leave the board long before the straight ray does.
    {"H4NoWrap", "Qh4", "h4", "g4 g5 g3 f4 f6 f2 e4 e7 e1 d4 d8 c4 b4 a4 h5 h6 h7 h8 h3 h2 h1"},
    {"BlackBoxedIn", "qd4 Pe4 Pe5 pe3 pc4 Pc5 pc3 Kd5 pd3", "d4", "e4 e5 c5 d5"},
};
INSTANTIATE_TEST_SUITE_P(Sweeps, QueenMoves, testing::ValuesIn(QUEEN_CASES), caseName);

// The count is 14 straight and 13 diagonal squares. No queen position has more, so a destination
// buffer needs room for at least 27 entries.
TEST(QueenMoves, CentreQueenOnOpenBoardHasTwentySeven) {
    Position board;
    ASSERT_TRUE(setUpPosition(board, "Qd4"));
    int32_t entries[MAX_DESTINATIONS];
    EXPECT_EQ(generateQueenMoves(*board.m_board[squareNamed("d4")], board.m_board, entries), 27);
}

}  // namespace
