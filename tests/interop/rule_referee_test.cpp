// The referee's explanations on hand-made positions: each rule choice is recognised,
// and a difference that none of them explains stays unexplained.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "interop/rule_referee.h"
#include "support/board_builder.h"

namespace {

using namespace piece_id;

class RefereeExplanation : public ::testing::Test {
  protected:
    // Our legal move with this text; the test fails when we do not list it.
    MoveWord ourMove(bool white, const std::string& text) {
        const std::vector<LegalMove> moves = quorvelLegalMoves(board, white);
        const auto found = std::find_if(moves.begin(), moves.end(),
                                        [&](const LegalMove& move) { return move.text == text; });
        EXPECT_NE(found, moves.end()) << text << " is not among our legal moves";
        return found == moves.end() ? 0 : found->word;
    }

    Position board;
};

// Parameterised cases carry their own name, for the test name and the test list.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct CastlingCase {
    const char* name;
    const char* attackerSquare;  // a black rook, or null for none
    Difference expected;
};

void PrintTo(const CastlingCase& c, std::ostream* out) {
    *out << c.name;
}

class CastlingExplanation : public RefereeExplanation,
                            public ::testing::WithParamInterface<CastlingCase> {};

TEST_P(CastlingExplanation, NamesTheAttackedSquare) {
    BoardBuilder builder(board);
    builder.put(WHITE_KING, "e1");
    builder.put(WHITE_ROOK, "h1");
    builder.put(BLACK_KING, "a8");
    if (GetParam().attackerSquare != nullptr) builder.put(BLACK_ROOK, GetParam().attackerSquare);
    EXPECT_EQ(explainOursOnly(board, true, ourMove(true, "e1g1")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, CastlingExplanation,
    ::testing::Values(CastlingCase{"RookOnE8", "e8", Difference::CASTLING_OUT_OF_CHECK},
                      CastlingCase{"RookOnF8", "f8", Difference::CASTLING_THROUGH_CHECK},
                      // Castling that both rule books allow explains nothing.
                      CastlingCase{"NoRook", nullptr, Difference::UNEXPLAINED},
                      CastlingCase{"RookOnH8", "h8", Difference::UNEXPLAINED}),
    caseName<CastlingCase>);

struct EnPassantCase {
    const char* name;
    int32_t lastSerial;  // the serial of the game's last move
    Difference expected;
};

void PrintTo(const EnPassantCase& c, std::ostream* out) {
    *out << c.name;
}

class EnPassantExplanation : public RefereeExplanation,
                             public ::testing::WithParamInterface<EnPassantCase> {};

// A white pawn on e5 (last moved at serial 3) beside a black pawn that double-stepped
// to d5 at serial 4; a knight's move carries the game's last serial.
TEST_P(EnPassantExplanation, OnlyALateCaptureIsOurRule) {
    BoardBuilder builder(board);
    builder.put(WHITE_KING, "a1");
    builder.put(BLACK_KING, "h8");
    builder.put(WHITE_PAWN, "e5", 2, 3);
    builder.put(BLACK_PAWN, "d5", 1, 4);
    builder.put(WHITE_KNIGHT, "b1", 1, GetParam().lastSerial);
    EXPECT_EQ(explainOursOnly(board, true, ourMove(true, "e5d6")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Serials, EnPassantExplanation,
                         ::testing::Values(EnPassantCase{"TwoMovesLater", 6,
                                                         Difference::LATE_EN_PASSANT},
                                           // Right after the double step both rules agree.
                                           EnPassantCase{"RightAfter", 4, Difference::UNEXPLAINED}),
                         caseName<EnPassantCase>);

TEST_F(RefereeExplanation, AnOrdinaryMoveIsNeverExplained) {
    board.newGame();
    EXPECT_EQ(explainOursOnly(board, true, ourMove(true, "e2e4")), Difference::UNEXPLAINED);
}

TEST_F(RefereeExplanation, UnderpromotionNeedsOurQueenPromotion) {
    const std::set<std::string> withQueen = {"e7e8q"};
    for (const char* letter : {"r", "b", "n"}) {
        EXPECT_EQ(explainRefereeOnly(std::string("e7e8") + letter, withQueen),
                  Difference::UNDERPROMOTION);
        EXPECT_EQ(explainRefereeOnly(std::string("e7e8") + letter, {}), Difference::UNEXPLAINED);
    }
    EXPECT_EQ(explainRefereeOnly("e7e8q", {}), Difference::UNEXPLAINED);
    EXPECT_EQ(explainRefereeOnly("e2e4", withQueen), Difference::UNEXPLAINED);
}

TEST_F(RefereeExplanation, PromotionTextCarriesTheQueenLetter) {
    BoardBuilder builder(board);
    builder.put(WHITE_KING, "a1");
    builder.put(BLACK_KING, "h1");
    builder.put(BLACK_PAWN, "b2", 5, 9);
    ourMove(false, "b2b1q");
    EXPECT_EQ(placementAndSide(board, false), "8/8/8/8/8/8/1p6/K6k b");
}

TEST_F(RefereeExplanation, PlacementOfTheInitialPosition) {
    board.newGame();
    EXPECT_EQ(placementAndSide(board, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
}

}  // namespace
