// A pawn that reaches the last rank becomes a queen, and turns back on take-back.

#include "moves/moves_fixture.h"

namespace {

struct PromotionCase {
    const char* name;
    int32_t pawn;
    const char* from;
    const char* to;
    int32_t victim;  // EMPTY: a plain step
    int32_t queen;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PromotionCase& c, std::ostream* os) {
    *os << c.name;
}

const PromotionCase PROMOTIONS[] = {
    {"white steps", piece_id::WHITE_PAWN, "e7", "e8", piece_id::EMPTY, piece_id::WHITE_QUEEN},
    {"white captures", piece_id::WHITE_PAWN, "e7", "d8", piece_id::BLACK_ROOK,
     piece_id::WHITE_QUEEN},
    {"black steps", piece_id::BLACK_PAWN, "b2", "b1", piece_id::EMPTY, piece_id::BLACK_QUEEN},
    {"black captures", piece_id::BLACK_PAWN, "b2", "c1", piece_id::WHITE_KNIGHT,
     piece_id::BLACK_QUEEN},
};

class PromotionTest : public MovesTest, public ::testing::WithParamInterface<PromotionCase> {
  protected:
    BoardBuilder builder{board};
};

TEST_P(PromotionTest, PawnBecomesQueenAndBack) {
    const PromotionCase& c = GetParam();
    ChessPiece& pawn = builder.put(c.pawn, c.from);
    ChessPiece* victim = c.victim == piece_id::EMPTY ? nullptr : &builder.put(c.victim, c.to);
    const BoardState before = stateOf(board);

    // Stale bits in the promotion field must not survive: the field ends up as 1.
    MoveWord move =
        makeMoveWord(squareNamed(c.from), squareNamed(c.to)) | (0x6u << move_bits::PROMO_SHIFT);
    ASSERT_EQ(make(move), MOVE_OK);
    EXPECT_EQ(pawn.m_type, c.queen);
    EXPECT_EQ(at(c.to), &pawn);
    EXPECT_EQ(move & move_bits::PROMO_FIELD, move_bits::PROMO_SET);
    if (victim != nullptr) {
        EXPECT_EQ(moveJail(move), 0u);
        EXPECT_EQ(board.m_jail[0], victim);
        EXPECT_FALSE(victim->m_alive);
    } else {
        EXPECT_EQ(moveJail(move), NO_JAIL);
    }

    ASSERT_EQ(board.reverseMove(move), MOVE_OK);
    EXPECT_EQ(pawn.m_type, c.pawn);
    EXPECT_TRUE(isPromotionMove(move));
    EXPECT_TRUE(sameState(before, stateOf(board)));
}

INSTANTIATE_TEST_SUITE_P(BothColours, PromotionTest, ::testing::ValuesIn(PROMOTIONS),
                         [](const ::testing::TestParamInfo<PromotionCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == ' ') ch = '_';
                             }
                             return name;
                         });

// The typed promotion letter plays no part: a pawn always becomes a queen.
TEST_F(MovesTest, TypedUnderPromotionStillMakesAQueen) {
    BoardBuilder builder(board);
    ChessPiece& pawn = builder.put(piece_id::WHITE_PAWN, "a7");
    ASSERT_EQ(board.userMove("a7a8n"), MOVE_OK);
    EXPECT_EQ(pawn.m_type, piece_id::WHITE_QUEEN);
}

// Reaching the far rank promotes pawns only, and only on the rank they head for.
TEST_F(MovesTest, OtherMovesToTheEdgeRanksDoNotPromote) {
    BoardBuilder builder(board);
    ChessPiece& rook = builder.put(piece_id::WHITE_ROOK, "a1");
    ChessPiece& pawn = builder.put(piece_id::BLACK_PAWN, "h3");
    const struct {
        const char* text;
        ChessPiece& piece;
        int32_t type;
    } moves[] = {{"a1a8", rook, piece_id::WHITE_ROOK}, {"h3h2", pawn, piece_id::BLACK_PAWN}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.text);
        MoveWord move = typed(m.text);
        ASSERT_EQ(make(move), MOVE_OK);
        EXPECT_EQ(m.piece.m_type, m.type);
        EXPECT_FALSE(isPromotionMove(move));
    }
}

}  // namespace
