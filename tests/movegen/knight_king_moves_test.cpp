/*
 * Compares the full destination lists of knights and kings with expected text, so the order of the
 * entries is tested as well as their content. Each row gives a position, the square of the piece
 * to move and the list it must produce, and generatedFor runs the generator on it. In the expected
 * text a castling is the king's target square with +castle after it. The last test reads the raw
 * integers instead, to fix how that mark is encoded.
 */
#include <gtest/gtest.h>

#include "generator_case.h"

namespace {

class KnightMoves : public testing::TestWithParam<GeneratorCase> {};

// The edge rows catch jumps that wrap to the far side of the board. With a1 as 0 and h8 as 63, a5
// is 32, and two files left and one rank up would be 32 + 6 = 38, which is g5. That square must
// not be listed.
TEST_P(KnightMoves, ListsJumpsInOrder) {
    EXPECT_EQ(generatedFor(generateKnightMoves, GetParam()), GetParam().expected);
}

// Two ranks down and one file left first, then counter-clockwise.
const GeneratorCase KNIGHT_CASES[] = {
    {"D4OpenBoard", "Nd4", "d4", "c2 e2 f3 f5 e6 c6 b5 b3"},
    {"A1Corner", "Na1", "a1", "c2 b3"},
    {"H8Corner", "Nh8", "h8", "g6 f7"},
    {"AFileNoWrap", "Na5", "a5", "b3 c4 c6 b7"},
    {"HFileNoWrap", "Nh4", "h4", "g2 g6 f5 f3"},
    {"BFileNearTop", "Nb7", "b7", "a5 c5 d6 d8"},
    {"GFileNearBottom", "Ng2", "g2", "h4 f4 e3 e1"},
    {"WhiteBehindOwnPawns", "Ng1 Pe2 Pf2 Pg2 Ph2", "g1", "h3 f3"},
    {"BlackBehindOwnPawns", "nb8 pa7 pb7 pc7 pd7", "b8", "a6 c6"},
    {"CapturesEnemySkipsFriend", "Ne4 pf6 Pd6", "e4", "d2 f2 g3 g5 f6 c5 c3"},
    {"BlackCapturesWhiteKing", "nd4 Pc2 pe2 Kf3", "d4", "c2 f3 f5 e6 c6 b5 b3"},
    {"HemmedInByFriends", "Na1 Nc2 Bb3", "a1", ""},
};
// An enemy king is listed like any other capture, as f3 is in BlackCapturesWhiteKing. The
// generator leaves it to its callers to notice that a king can be taken. In the last row both
// jumps from a1 land on friends, so the list is empty.
INSTANTIATE_TEST_SUITE_P(Jumps, KnightMoves, testing::ValuesIn(KNIGHT_CASES), caseName);

// One fixture serves three tables, for steps, castling and blocked castling, so a row in any of
// them must spell out the whole list and not just the part it is about.
class KingMoves : public testing::TestWithParam<GeneratorCase> {};

TEST_P(KingMoves, ListsStepsThenCastlings) {
    EXPECT_EQ(generatedFor(generateKingMoves, GetParam()), GetParam().expected);
}

// Steps in ascending order of the target square.
const GeneratorCase STEP_CASES[] = {
    {"MovedOnD4", "Kd4@1", "d4", "c3 d3 e3 c4 e4 c5 d5 e5"},
    {"MovedOnH1", "Kh1@1", "h1", "g1 g2 h2"},
    {"MovedOnA8", "ka8@1", "a8", "a7 b7 b8"},
    {"MovedOnA4", "Ka4@1", "a4", "a3 b3 b4 a5 b5"},
    {"MovedOnH5", "kh5@1", "h5", "g4 h4 g5 g6 h6"},
    {"CapturesEnemySkipsFriend", "Kd4@1 Pc3 pe5 Nd5", "d4", "d3 e3 c4 e4 c5 e5"},
    {"UnmovedWithoutCornerPieces", "Kd4", "d4", "c3 d3 e3 c4 e4 c5 d5 e5"},
};
// The numbers after @ are the serials of moves the piece has already made, so @1 means one earlier
// move and rules castling out. The last row leaves the king unmoved, and there it is the empty
// corners that keep castling off the list.
INSTANTIATE_TEST_SUITE_P(Steps, KingMoves, testing::ValuesIn(STEP_CASES), caseName);

// King side first, then queen side; only the king's own colour.
const GeneratorCase CASTLING_CASES[] = {
    {"WhiteBothSides", "Ke1 Ra1 Rh1", "e1", "d1 f1 d2 e2 f2 g1+castle c1+castle"},
    {"BlackBothSides", "ke8 ra8 rh8", "e8", "d7 e7 f7 d8 f8 g8+castle c8+castle"},
    {"WhiteKingSideOnly", "Ke1 Rh1", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"WhiteQueenSideOnly", "Ke1 Ra1", "e1", "d1 f1 d2 e2 f2 c1+castle"},
    {"WhiteNoCornerPieces", "Ke1", "e1", "d1 f1 d2 e2 f2"},
    {"WhiteMovedKingBack", "Ke1@1,2 Ra1 Rh1", "e1", "d1 f1 d2 e2 f2"},
    {"WhiteMovedKingSideRook", "Ke1 Ra1 Rh1@1,2", "e1", "d1 f1 d2 e2 f2 c1+castle"},
    {"WhiteMovedQueenSideRook", "Ke1 Ra1@1,2 Rh1", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"BlackMovedKingBack", "ke8@1,2 ra8 rh8", "e8", "d7 e7 f7 d8 f8"},
    {"BlackMovedKingSideRook", "ke8 ra8 rh8@1,2", "e8", "d7 e7 f7 d8 f8 c8+castle"},
    {"BlackMovedQueenSideRook", "ke8 ra8@1,2 rh8", "e8", "d7 e7 f7 d8 f8 g8+castle"},
    // Attacks are not looked at: on the king, on the square it crosses, anywhere.
    {"WhiteKingAttacked", "Ke1 Rh1 re8", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"WhiteCrossesAttackedSquare", "Ke1 Rh1 rf8", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"BlackKingAttacked", "ke8 ra8 Re1", "e8", "d7 e7 f7 d8 f8 c8+castle"},
    // Only the corner piece's move count matters, not its kind or colour.
    {"UnmovedCornerPieceOfAnyKind", "Ke1 bh1", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"WhiteIgnoresOpenBlackRows", "Ke1 Ra1 Rh1 ra8 rh8", "e1",
     "d1 f1 d2 e2 f2 g1+castle c1+castle"},
    {"BlackIgnoresOpenWhiteRows", "ke8 ra8 rh8 Ra1 Rh1", "e8",
     "d7 e7 f7 d8 f8 g8+castle c8+castle"},
    {"WhiteKingNeverCastlesBlackRows", "Ke8 ra8 rh8", "e8", "d7 e7 f7 d8 f8"},
    {"BlackKingNeverCastlesWhiteRows", "ke1 Ra1 Rh1", "e1", "d1 f1 d2 e2 f2"},
};
// The rows with @1,2 have a king or rook that left and came back. Standing on the home square is
// not enough: any earlier move removes the castling, on both sides for the king and on its own
// side for a rook.
INSTANTIATE_TEST_SUITE_P(Castling, KingMoves, testing::ValuesIn(CASTLING_CASES), caseName);

// A piece of either colour on any listed square closes that side.
const GeneratorCase BLOCKED_CASTLING_CASES[] = {
    {"WhiteG1Friend", "Ke1 Ra1 Rh1 Ng1", "e1", "d1 f1 d2 e2 f2 c1+castle"},
    {"WhiteG1Enemy", "Ke1 Ra1 Rh1 ng1", "e1", "d1 f1 d2 e2 f2 c1+castle"},
    {"WhiteF1Friend", "Ke1 Ra1 Rh1 Bf1", "e1", "d1 d2 e2 f2 c1+castle"},
    {"WhiteF1Enemy", "Ke1 Ra1 Rh1 bf1", "e1", "d1 f1 d2 e2 f2 c1+castle"},
    {"WhiteB1Friend", "Ke1 Ra1 Rh1 Nb1", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"WhiteB1Enemy", "Ke1 Ra1 Rh1 nb1", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"WhiteC1Friend", "Ke1 Ra1 Rh1 Bc1", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"WhiteC1Enemy", "Ke1 Ra1 Rh1 bc1", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"WhiteD1Friend", "Ke1 Ra1 Rh1 Qd1", "e1", "f1 d2 e2 f2 g1+castle"},
    {"WhiteD1Enemy", "Ke1 Ra1 Rh1 qd1", "e1", "d1 f1 d2 e2 f2 g1+castle"},
    {"BlackG8Friend", "ke8 ra8 rh8 ng8", "e8", "d7 e7 f7 d8 f8 c8+castle"},
    {"BlackG8Enemy", "ke8 ra8 rh8 Ng8", "e8", "d7 e7 f7 d8 f8 c8+castle"},
    {"BlackF8Friend", "ke8 ra8 rh8 bf8", "e8", "d7 e7 f7 d8 c8+castle"},
    {"BlackF8Enemy", "ke8 ra8 rh8 Bf8", "e8", "d7 e7 f7 d8 f8 c8+castle"},
    {"BlackB8Friend", "ke8 ra8 rh8 nb8", "e8", "d7 e7 f7 d8 f8 g8+castle"},
    {"BlackB8Enemy", "ke8 ra8 rh8 Nb8", "e8", "d7 e7 f7 d8 f8 g8+castle"},
    {"BlackC8Friend", "ke8 ra8 rh8 bc8", "e8", "d7 e7 f7 d8 f8 g8+castle"},
    {"BlackC8Enemy", "ke8 ra8 rh8 Bc8", "e8", "d7 e7 f7 d8 f8 g8+castle"},
    {"BlackD8Friend", "ke8 ra8 rh8 qd8", "e8", "d7 e7 f7 f8 g8+castle"},
    {"BlackD8Enemy", "ke8 ra8 rh8 Qd8", "e8", "d7 e7 f7 d8 f8 g8+castle"},
};
// The queen side needs three empty squares, including b1 or b8, which the king never crosses. On
// d1 the colour matters only for the steps: an enemy there stays in the list as a capture while a
// friend removes d1, and both drop c1+castle but leave g1+castle.
INSTANTIATE_TEST_SUITE_P(CastlingBlocked, KingMoves, testing::ValuesIn(BLOCKED_CASTLING_CASES),
                         caseName);

struct CastlingEntry {
    const char* setup;
    const char* king;
    // Compared as a raw number. For g8, rank index 7 and file index 6 give 7 * 8 + 6 = 62, or
    // 0x3E, and adding 0x80 gives 0xBE.
    int32_t entry;
};

// The entry values the make-move code reads: destination plus 0x80.
const CastlingEntry CASTLING_ENTRIES[] = {
    {"Ke1 Rh1", "e1", 0x86},
    {"Ke1 Ra1", "e1", 0x82},
    {"ke8 rh8", "e8", 0xBE},
    {"ke8 ra8", "e8", 0xBA},
};

TEST(KingEntries, CastlingCarriesTheFlagValue) {
    for (const CastlingEntry& c : CASTLING_ENTRIES) {
        SCOPED_TRACE(c.setup);
        Position board;
        ASSERT_TRUE(setUpPosition(board, c.setup));
        int32_t entries[MAX_DESTINATIONS];
        const int32_t count =
            generateKingMoves(*board.m_board[squareNamed(c.king)], board.m_board, entries);
        // Five steps and one castling, because each setup has a single corner piece. The check is
        // fatal since entries starts uninitialised and index 5 is only filled when the count is 6.
        ASSERT_EQ(count, 6);
        EXPECT_EQ(entries[5], c.entry);
    }
}

}  // namespace
