// Castling: the king's two-square move takes the rook along, and both come back.

#include "moves/moves_fixture.h"

namespace {

// One castling, given as the squares its king and rook leave and reach. The same rows set up the
// board, spell the move and state the expected result.
struct CastlingCase {
    const char* name;
    int32_t king;
    const char* kingFrom;
    const char* kingTo;
    const char* rookFrom;
    const char* rookTo;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CastlingCase& c, std::ostream* os) {
    *os << c.name;
}

const CastlingCase CASTLINGS[] = {
    {"white_king_side", piece_id::WHITE_KING, "e1", "g1", "h1", "f1"},
    {"white_queen_side", piece_id::WHITE_KING, "e1", "c1", "a1", "d1"},
    {"black_king_side", piece_id::BLACK_KING, "e8", "g8", "h8", "f8"},
    {"black_queen_side", piece_id::BLACK_KING, "e8", "c8", "a8", "d8"},
};

// Starting above zero shows that the engine counts on from the board's serial: the castling must
// be stamped 11, and its take-back must return to 10.
constexpr int32_t EARLIER_SERIAL = 10;

// Both kings with both their rooks unmoved, as before anyone castles.
class CastlingTest : public MovesTest, public ::testing::WithParamInterface<CastlingCase> {
  protected:
    void SetUp() override {
        BoardBuilder builder(board);
        for (const CastlingCase& c : CASTLINGS) {
            // Two rows share each king's square, so the second finds it occupied and adds only its
            // rook.
            if (at(c.kingFrom) == nullptr) builder.put(c.king, c.kingFrom);
            // Adds the white king-to-rook id distance to the row's king, which yields a black rook
            // only while both colours number their pieces with the same spacing.
            builder.put(c.king + piece_id::WHITE_ROOK - piece_id::WHITE_KING, c.rookFrom);
        }
        board.m_moveSerial = EARLIER_SERIAL;
    }

    // Looks the piece up by its starting square, so call it before the move: afterwards that
    // square is empty and this would dereference null.
    ChessPiece& king() const { return *at(GetParam().kingFrom); }
    ChessPiece& rook() const { return *at(GetParam().rookFrom); }
};

TEST_P(CastlingTest, TypedKingMoveTakesTheRookAlong) {
    const CastlingCase& c = GetParam();
    ChessPiece& k = king();
    ChessPiece& r = rook();
    // The joined squares, such as e1g1, carry no castling flag, so the engine has to recognise the
    // castling from the position.
    MoveWord move = typed((std::string(c.kingFrom) + c.kingTo).c_str());

    ASSERT_EQ(make(move), MOVE_OK);
    EXPECT_EQ(at(c.kingTo), &k);
    EXPECT_EQ(at(c.rookTo), &r);
    EXPECT_EQ(at(c.kingFrom), nullptr);
    EXPECT_EQ(at(c.rookFrom), nullptr);
    EXPECT_EQ(r.m_curPos, squareNamed(c.rookTo));
    EXPECT_EQ(r.m_nMoves, 1);
    EXPECT_EQ(r.m_pos[1], squareNamed(c.rookTo));
    EXPECT_EQ(k.m_serial[1], EARLIER_SERIAL + 1);
    EXPECT_EQ(r.m_serial[1], k.m_serial[1]);  // one move, one serial
    EXPECT_EQ(board.m_moveSerial, EARLIER_SERIAL + 1);
    EXPECT_EQ(moveJail(move), NO_JAIL);
    EXPECT_FALSE(isCastlingMove(move));  // the engine never writes the flags
    EXPECT_FALSE(kingCaptured);
}

TEST_P(CastlingTest, GeneratedCastlingIsTakenBack) {
    const CastlingCase& c = GetParam();
    ChessPiece& k = king();
    ChessPiece& r = rook();
    const BoardState before = stateOf(board);
    MoveWord move = generated(c.kingFrom, squareNamed(c.kingTo) | ENTRY_CASTLING);

    ASSERT_EQ(make(move), MOVE_OK);
    ASSERT_EQ(at(c.rookTo), &r);
    ASSERT_EQ(board.reverseMove(move), MOVE_OK);
    EXPECT_EQ(at(c.kingFrom), &k);
    EXPECT_EQ(at(c.rookFrom), &r);
    EXPECT_EQ(k.m_nMoves, 0);
    EXPECT_EQ(r.m_nMoves, 0);
    EXPECT_EQ(at(c.kingTo), nullptr);
    EXPECT_EQ(at(c.rookTo), nullptr);
    // Beyond the two pieces checked above, this covers the other colour, the jail and the serial,
    // which must be 10 again.
    EXPECT_TRUE(sameState(before, stateOf(board)));
}

INSTANTIATE_TEST_SUITE_P(AllFour, CastlingTest, ::testing::ValuesIn(CASTLINGS),
                         [](const ::testing::TestParamInfo<CastlingCase>& info) {
                             return std::string(info.param.name);
                         });

// The word's flag is not what makes a castling: the generator's entry is.
TEST_F(MovesTest, CastlingFlagInTheWordAloneMovesNoRook) {
    BoardBuilder builder(board);
    ChessPiece& king = builder.put(piece_id::WHITE_KING, "e1");
    ChessPiece& rook = builder.put(piece_id::WHITE_ROOK, "h1");
    // The king goes one step, to f1, so this is an ordinary move despite the flag, and the rook
    // must stay on h1.
    MoveWord move = generated("e1", squareNamed("f1") | ENTRY_CASTLING);

    ASSERT_EQ(make(move), MOVE_OK);
    EXPECT_EQ(at("f1"), &king);
    EXPECT_EQ(at("h1"), &rook);
    EXPECT_EQ(rook.m_nMoves, 0);
}

}  // namespace
