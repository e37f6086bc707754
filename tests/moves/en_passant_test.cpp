// En passant: the pawn beside the destination is taken, and returned on take-back.

#include "moves/moves_fixture.h"

namespace {

struct EnPassantCase {
    const char* name;
    int32_t pawn;
    const char* from;
    const char* to;
    const char* victimSquare;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const EnPassantCase& c, std::ostream* os) {
    *os << c.name;
}

const EnPassantCase EN_PASSANT[] = {
    {"white_takes_towards_a", piece_id::WHITE_PAWN, "e5", "d6", "d5"},
    {"white_takes_towards_h", piece_id::WHITE_PAWN, "a5", "b6", "b5"},
    {"black_takes_towards_a", piece_id::BLACK_PAWN, "h4", "g3", "g4"},
    {"black_takes_towards_h", piece_id::BLACK_PAWN, "d4", "e3", "e4"},
};

constexpr int32_t CAPTURER_SERIAL = 3;
constexpr int32_t DOUBLE_STEP_SERIAL = 4;  // the enemy pawn moved after the capturer

class EnPassantTest : public MovesTest, public ::testing::WithParamInterface<EnPassantCase> {
  protected:
    void SetUp() override {
        const EnPassantCase& c = GetParam();
        BoardBuilder builder(board);
        pawn = &builder.put(c.pawn, c.from, 2, CAPTURER_SERIAL);
        const int32_t enemy =
            c.pawn == piece_id::WHITE_PAWN ? piece_id::BLACK_PAWN : piece_id::WHITE_PAWN;
        victim = &builder.put(enemy, c.victimSquare, 1, DOUBLE_STEP_SERIAL);
        // An earlier prisoner holds slot 0, so the victim must take slot 1.
        ChessPiece& prisoner = builder.put(piece_id::BLACK_KNIGHT, "h8");
        board.m_board[prisoner.m_curPos] = nullptr;
        prisoner.m_alive = false;
        board.m_jail[0] = &prisoner;
    }

    ChessPiece* pawn = nullptr;
    ChessPiece* victim = nullptr;
};

TEST_P(EnPassantTest, TypedCaptureTakesThePawnBeside) {
    const EnPassantCase& c = GetParam();
    MoveWord move = typed((std::string(c.from) + c.to).c_str());

    ASSERT_EQ(make(move), MOVE_OK);
    EXPECT_EQ(at(c.to), pawn);
    EXPECT_EQ(at(c.from), nullptr);
    EXPECT_EQ(at(c.victimSquare), nullptr);
    EXPECT_EQ(moveJail(move), 1u);
    EXPECT_EQ(board.m_jail[1], victim);
    EXPECT_FALSE(victim->m_alive);
    EXPECT_EQ(victim->m_curPos, squareNamed(c.victimSquare));
    EXPECT_EQ(pawn->m_type, c.pawn);
    EXPECT_FALSE(isPromotionMove(move));
    EXPECT_FALSE(kingCaptured);
}

TEST_P(EnPassantTest, GeneratedCaptureIsTakenBack) {
    const EnPassantCase& c = GetParam();
    const BoardState before = stateOf(board);
    MoveWord move = generated(c.from, squareNamed(c.to) | ENTRY_EN_PASSANT);

    ASSERT_EQ(make(move), MOVE_OK);
    ASSERT_EQ(board.m_jail[1], victim);
    ASSERT_EQ(board.reverseMove(move), MOVE_OK);
    EXPECT_EQ(moveJail(move), NO_JAIL);
    EXPECT_EQ(at(c.victimSquare), victim);
    EXPECT_TRUE(victim->m_alive);
    EXPECT_EQ(board.m_jail[1], nullptr);
    EXPECT_EQ(at(c.to), nullptr);  // the destination was empty before the capture
    EXPECT_TRUE(sameState(before, stateOf(board)));
    EXPECT_EQ(log.text(), "");
}

INSTANTIATE_TEST_SUITE_P(BothColoursBothSides, EnPassantTest, ::testing::ValuesIn(EN_PASSANT),
                         [](const ::testing::TestParamInfo<EnPassantCase>& info) {
                             return std::string(info.param.name);
                         });

// The same capture reached in play: the black pawn's double step comes right after
// the white pawn arrived on the fifth rank.
TEST_F(MovesTest, EnPassantInAGameFromTheInitialPosition) {
    board.newGame();
    for (const char* text : {"e2e4", "a7a6", "e4e5", "d7d5"}) {
        ASSERT_EQ(board.userMove(text), MOVE_OK) << text;
    }
    ChessPiece* const victim = at("d5");
    ChessPiece* const pawn = at("e5");

    ASSERT_EQ(board.userMove("e5d6"), MOVE_OK);
    EXPECT_EQ(at("d6"), pawn);
    EXPECT_EQ(at("d5"), nullptr);
    EXPECT_EQ(board.m_jail[0], victim);
    EXPECT_FALSE(victim->m_alive);
}

}  // namespace
