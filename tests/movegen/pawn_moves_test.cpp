/*
 * Checks the exact list a pawn gets: the single step, then captures, then the double step or en
 * passant, with the a-file side before the h-file side. A double step starts on the pawn's own
 * second rank and en passant on its fifth, so one list never holds both. Most rows compare text,
 * where +ep marks an en passant landing square. The last test checks the integers behind that
 * text.
 */
#include <gtest/gtest.h>

#include "generator_case.h"

namespace {

class PawnMoves : public testing::TestWithParam<GeneratorCase> {};

TEST_P(PawnMoves, ListsDestinationsInOrder) {
    EXPECT_EQ(generatedFor(generatePawnMoves, GetParam()), GetParam().expected);
}

// White pawns step up the board, black pawns down; both look toward the a-file first.
const GeneratorCase STEP_CASES[] = {
    {"WhiteSingleThenDoubleStep", "Pe2", "e2", "e3 e4"},
    {"BlackSingleThenDoubleStep", "pe7", "e7", "e6 e5"},
    {"WhiteStepBlockedByFriend", "Pe2 Ne3", "e2", ""},
    {"WhiteStepBlockedByEnemy", "Pe2 ne3", "e2", ""},
    {"WhiteDoubleStepBlockedByEnemy", "Pe2 ne4", "e2", "e3"},
    {"WhiteDoubleStepBlockedByFriend", "Pe2 Be4", "e2", "e3"},
    {"BlackStepBlocked", "pd7 Nd6", "d7", ""},
    {"BlackDoubleStepBlocked", "pd7 nd5", "d7", "d6"},
    {"WhiteOffStartRankStepsOnce", "Pe3", "e3", "e4"},
    {"BlackOffStartRankStepsOnce", "pe6", "e6", "e5"},
    {"StartRankAloneDecidesDoubleStep", "Pe2@1,2", "e2", "e3 e4"},
    {"BlackOnSecondRankStepsOnce", "pe2", "e2", "e1"},
    {"WhiteOnSeventhRankStepsOnce", "Pe7", "e7", "e8"},
    {"WhiteOnLastRankHasNothing", "Pe8 rd8", "e8", ""},
    {"BlackOnFirstRankHasNothing", "pe1 Rd1", "e1", ""},
};
// The double step depends on the rank alone: a white pawn with two earlier moves still gets it on
// e2, while a black pawn on e2 does not. A pawn on its last rank must stop before looking ahead,
// since e8 is 60 and one rank up would be 68, outside the 64 squares.
INSTANTIATE_TEST_SUITE_P(Steps, PawnMoves, testing::ValuesIn(STEP_CASES), caseName);

// A blocked pawn loses both steps but keeps its captures. The edge rows place an enemy exactly
// where a wrapped capture would land: from a2, which is 8, the capture toward the a-file would be
// 8 + 7 = 15, and that is h2.
const GeneratorCase CAPTURE_CASES[] = {
    {"WhiteCapturesTowardAFileFirst", "Pe2 nd3 bf3", "e2", "e3 d3 f3 e4"},
    {"WhiteSkipsFriendOnDiagonal", "Pe2 Nd3 bf3", "e2", "e3 f3 e4"},
    {"WhiteBlockedStillCaptures", "Pe2 ne3 bd3 rf3", "e2", "d3 f3"},
    {"WhiteCapturesKing", "Pe2 kd3", "e2", "e3 d3 e4"},
    {"BlackCapturesTowardAFileFirst", "pe7 Nd6 Bf6", "e7", "e6 d6 f6 e5"},
    {"BlackSkipsFriendOnDiagonal", "pe7 nd6 Bf6", "e7", "e6 f6 e5"},
    // The square one step past the edge on the board's numbering must not be seen.
    {"WhiteOnAFileLooksOnlyRight", "Pa2 bb3 nh2", "a2", "a3 b3 a4"},
    {"WhiteOnHFileLooksOnlyLeft", "Ph2 ng3 na4", "h2", "h3 g3 h4"},
    {"BlackOnAFileLooksOnlyRight", "pa7 Nb6 Nh5", "a7", "a6 b6 a5"},
    {"BlackOnHFileLooksOnlyLeft", "ph7 Ng6 Na7", "h7", "h6 g6 h5"},
    {"WhiteStepsAndCapturesOntoLastRank", "Pe7 rd8 rf8", "e7", "e8 d8 f8"},
    {"BlackStepsAndCapturesOntoFirstRank", "pe2 Rd1 Rf1", "e2", "e1 d1 f1"},
};
// Moves onto the last rank are expected as plain destinations, one entry for each square, with
// nothing that marks a promotion.
INSTANTIATE_TEST_SUITE_P(Captures, PawnMoves, testing::ValuesIn(CAPTURE_CASES), caseName);

// En passant: the pawn beside moved exactly once, and after the capturing pawn's
// latest move.
const GeneratorCase EN_PASSANT_CASES[] = {
    {"WhiteTowardAFile", "Pe5@3 pd5@4", "e5", "e6 d6+ep"},
    {"WhiteTowardHFile", "Pe5@3 pf5@4", "e5", "e6 f6+ep"},
    {"WhiteBothSides", "Pe5@3 pd5@4 pf5@5", "e5", "e6 d6+ep f6+ep"},
    {"WhiteAfterCaptureTowardHFile", "Pe5@3 pd5@4 nf6", "e5", "e6 f6 d6+ep"},
    {"WhiteWithStepBlocked", "Pe5@3 ne6 pd5@4", "e5", "d6+ep"},
    {"WhiteUnmovedCapturer", "Pe5 pd5@1", "e5", "e6 d6+ep"},
    {"WhiteLatestMoveBeforeTheStep", "Pe5@1,3 pd5@4", "e5", "e6 d6+ep"},
    {"WhiteLatestMoveAfterTheStep", "Pe5@1,5 pd5@4", "e5", "e6"},
    {"WhiteSerialEqual", "Pe5@3 pd5@3", "e5", "e6"},
    {"WhiteSerialLower", "Pe5@3 pd5@2", "e5", "e6"},
    {"WhiteEnemyPawnMovedTwice", "Pe5@3 pd5@4,5", "e5", "e6"},
    {"WhiteLandingHoldsEnemy", "Pe5@3 pd5@4 nd6", "e5", "e6 d6"},
    {"WhiteLandingHoldsFriend", "Pe5@3 pd5@4 Nd6", "e5", "e6"},
    {"WhiteBesideKnight", "Pe5@3 nd5@4", "e5", "e6"},
    {"WhiteBesideOwnPawn", "Pe5@3 Pd5@4", "e5", "e6"},
    {"WhiteOnlyFromFifthRank", "Pe4@3 pd4@4", "e4", "e5"},
    {"WhiteOnAFileNoWrap", "Pa5@3 ph4@4", "a5", "a6"},
    {"WhiteOnHFileNoWrap", "Ph5@3 pa6@4", "h5", "h6"},
    {"BlackBothSides", "pd4@3 Pc4@4 Pe4@5", "d4", "d3 c3+ep e3+ep"},
    {"BlackTowardHFile", "pd4@3 Pe4@5", "d4", "d3 e3+ep"},
    {"BlackSerialNotGreater", "pd4@5 Pc4@4", "d4", "d3"},
    {"BlackLatestMoveAfterTheStep", "pd4@1,5 Pc4@4", "d4", "d3"},
    {"BlackEnemyPawnMovedTwice", "pd4@3 Pe4@4,5", "d4", "d3"},
    {"BlackLandingHoldsEnemy", "pd4@3 Pe4@5 Ne3", "d4", "d3 e3"},
    {"BlackBesideKnight", "pd4@3 Ne4@5", "d4", "d3"},
    {"BlackBesideOwnPawn", "pd4@3 pe4@5", "d4", "d3"},
    {"BlackOnlyFromFourthRank", "pe5@3 Pd5@4", "e5", "e4"},
    {"BlackOnAFileNoWrap", "pa4@3 Ph3@4", "a4", "a3"},
    {"BlackOnHFileNoWrap", "ph4@3 Pa5@4", "h4", "h3"},
};
// Serials decide the timing. With Pe5@3 a pawn on d5 with serial 4 can be taken, but serial 3 or 2
// is refused, and so is serial 4 once the capturer has moved at 5. Both neighbours qualify in
// WhiteBothSides, so the rule is not tied to the very last move. The landing square must be empty:
// an enemy on d6 turns the entry into an ordinary capture.
INSTANTIATE_TEST_SUITE_P(EnPassant, PawnMoves, testing::ValuesIn(EN_PASSANT_CASES), caseName);

// The flag is 0x40 added to the landing square, not to the square of the pawn that is taken. For
// d6, 5 * 8 + 3 = 43, or 0x2B, which gives 0x6B. For black, c3 is 18 and e3 is 20, giving 0x52 and
// 0x54.
TEST(PawnEntries, CarryTheEnPassantFlagValue) {
    Position board;
    ASSERT_TRUE(setUpPosition(board, "Pe5@3 pd5@4"));
    int32_t entries[MAX_DESTINATIONS];
    ASSERT_EQ(generatePawnMoves(*board.m_board[squareNamed("e5")], board.m_board, entries), 2);
    EXPECT_EQ(entries[0], 44);
    EXPECT_EQ(entries[1], 0x6B);

    ASSERT_TRUE(setUpPosition(board, "pd4@3 Pc4@4 Pe4@5"));
    ASSERT_EQ(generatePawnMoves(*board.m_board[squareNamed("d4")], board.m_board, entries), 3);
    EXPECT_EQ(entries[0], 19);
    EXPECT_EQ(entries[1], 0x52);
    EXPECT_EQ(entries[2], 0x54);
}

}  // namespace
