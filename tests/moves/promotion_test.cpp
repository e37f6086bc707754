// A pawn that reaches the last rank becomes the piece its move word asks for, a
// queen unless told otherwise, and turns back on take-back.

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

// Every kind the word can ask for, with the id each colour's pawn becomes.
const struct {
    PromotionKind kind;
    int32_t white;
    int32_t black;
} KINDS[] = {
    {PromotionKind::QUEEN, piece_id::WHITE_QUEEN, piece_id::BLACK_QUEEN},
    {PromotionKind::KNIGHT, piece_id::WHITE_KNIGHT, piece_id::BLACK_KNIGHT},
    {PromotionKind::BISHOP, piece_id::WHITE_BISHOP, piece_id::BLACK_BISHOP},
    {PromotionKind::ROOK, piece_id::WHITE_ROOK, piece_id::BLACK_ROOK},
};

TEST_P(PromotionTest, PawnBecomesItsKindAndBack) {
    const PromotionCase& c = GetParam();
    ChessPiece& pawn = builder.put(c.pawn, c.from);
    ChessPiece* victim = c.victim == piece_id::EMPTY ? nullptr : &builder.put(c.victim, c.to);
    const BoardState before = stateOf(board);

    for (const auto& k : KINDS) {
        SCOPED_TRACE(static_cast<int>(k.kind));
        const int32_t becomes = isWhiteId(c.pawn) ? k.white : k.black;
        MoveWord move =
            withPromotionKind(makeMoveWord(squareNamed(c.from), squareNamed(c.to)), k.kind);
        ASSERT_EQ(make(move), MOVE_OK);
        EXPECT_EQ(pawn.m_type, becomes);
        EXPECT_EQ(at(c.to), &pawn);
        // Bit 8 marks the promotion and the kind stays beside it: a queen's field is 1.
        EXPECT_EQ(move & move_bits::PROMO_FIELD,
                  move_bits::PROMO_SET | (static_cast<uint32_t>(k.kind) << move_bits::KIND_SHIFT));
        EXPECT_EQ(promotionKind(move), k.kind);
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
}

INSTANTIATE_TEST_SUITE_P(BothColours, PromotionTest, ::testing::ValuesIn(PROMOTIONS),
                         [](const ::testing::TestParamInfo<PromotionCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == ' ') ch = '_';
                             }
                             return name;
                         });

// The typed promotion letter picks the piece, in either case; no letter or any
// other character makes a queen. The move's text names what the pawn became.
TEST_F(MovesTest, TypedPromotionLetterPicksThePiece) {
    const struct {
        const char* text;
        int32_t becomes;
        const char* written;
    } cases[] = {
        {"a7a8", piece_id::WHITE_QUEEN, "a7a8q"},   {"a7a8q", piece_id::WHITE_QUEEN, "a7a8q"},
        {"a7a8n", piece_id::WHITE_KNIGHT, "a7a8n"}, {"a7a8b", piece_id::WHITE_BISHOP, "a7a8b"},
        {"a7a8r", piece_id::WHITE_ROOK, "a7a8r"},   {"a7a8N", piece_id::WHITE_KNIGHT, "a7a8n"},
        {"a7a8R\n", piece_id::WHITE_ROOK, "a7a8r"}, {"a7a8k", piece_id::WHITE_QUEEN, "a7a8q"},
        {"a7a8x", piece_id::WHITE_QUEEN, "a7a8q"},  {"a7a8 n", piece_id::WHITE_QUEEN, "a7a8q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BoardBuilder builder(board);
        ChessPiece& pawn = builder.put(piece_id::WHITE_PAWN, "a7");
        builder.put(piece_id::WHITE_KING, "e1");
        builder.put(piece_id::BLACK_KING, "e8");
        ASSERT_EQ(board.userMove(c.text), MOVE_OK);
        EXPECT_EQ(pawn.m_type, c.becomes);
        ASSERT_EQ(board.recordedMoves(), 1);
        EXPECT_STREQ(moveToText(board.m_record[0], false).c_str(), c.written);
        ASSERT_TRUE(board.takeBack());
        EXPECT_EQ(pawn.m_type, piece_id::WHITE_PAWN);
    }
}

// A letter on a move that does not promote is ignored: the move is made as it is,
// and its word asks for no kind.
TEST_F(MovesTest, PromotionLetterOnAnOrdinaryMoveIsIgnored) {
    board.newGame();
    ASSERT_EQ(board.userMove("e2e4n"), MOVE_OK);
    EXPECT_EQ(at("e4")->m_type, piece_id::WHITE_PAWN);
    EXPECT_EQ(board.m_record[0] & move_bits::PROMO_FIELD, 0u);
    EXPECT_STREQ(moveToText(board.m_record[0], false).c_str(), "e2e4");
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
