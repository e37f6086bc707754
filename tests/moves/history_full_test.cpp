// A piece whose position history is full stays where it is: every move of it is
// refused before anything changes.

#include "moves/moves_fixture.h"

namespace {

constexpr int32_t FULL = MAX_HISTORY - 1;  // 245 moves on top of the start square
constexpr int32_t OLD_SERIAL = 3;
constexpr int32_t NEWER_SERIAL = 4;
const char* const HISTORY_FULL = "forwardMove - move error history full\n";

struct FullCase {
    const char* name;
    int32_t mover;
    const char* from;
    const char* to;
    int32_t other;  // EMPTY for none
    const char* otherSquare;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FullCase& c, std::ostream* os) {
    *os << c.name;
}

// A quiet move, a capture, a promotion and an en passant capture by a full piece.
const FullCase FULL_CASES[] = {
    {"quiet", piece_id::WHITE_ROOK, "a1", "a2", piece_id::EMPTY, nullptr},
    {"capture", piece_id::BLACK_QUEEN, "d8", "d1", piece_id::WHITE_ROOK, "d1"},
    {"king_capture", piece_id::WHITE_KNIGHT, "f3", "e5", piece_id::BLACK_KING, "e5"},
    {"promotion", piece_id::WHITE_PAWN, "e7", "e8", piece_id::EMPTY, nullptr},
    {"en_passant", piece_id::WHITE_PAWN, "e5", "d6", piece_id::BLACK_PAWN, "d5"},
};

class HistoryFullTest : public MovesTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(HistoryFullTest, FullPieceIsRefusedAndNothingChanges) {
    const FullCase& c = GetParam();
    BoardBuilder builder(board);
    builder.put(c.mover, c.from, FULL, OLD_SERIAL);
    if (c.other != piece_id::EMPTY) builder.put(c.other, c.otherSquare, 1, NEWER_SERIAL);
    ASSERT_NE(destinationsOf(board, c.from).find(c.to), std::string::npos)
        << "the generator should offer the move: " << destinationsOf(board, c.from);
    const BoardState before = stateOf(board);
    const MoveWord word = generated(c.from, squareNamed(c.to));
    MoveWord move = word;

    EXPECT_EQ(make(move), MOVE_ERR_OUT_OF_BOUNDS);
    EXPECT_EQ(log.text(), HISTORY_FULL);
    EXPECT_EQ(move, word);
    EXPECT_FALSE(kingCaptured);
    EXPECT_TRUE(sameState(before, stateOf(board)));
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfMove, HistoryFullTest, ::testing::ValuesIn(FULL_CASES),
                         [](const ::testing::TestParamInfo<FullCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MovesTest, LastFreeHistoryEntryIsUsedThenThePieceFreezes) {
    BoardBuilder builder(board);
    ChessPiece& rook = builder.put(piece_id::WHITE_ROOK, "a1", FULL - 1, OLD_SERIAL);
    builder.put(piece_id::WHITE_KNIGHT, "h1");

    ASSERT_EQ(board.userMove("a1a2"), MOVE_OK);
    EXPECT_EQ(rook.m_nMoves, FULL);
    EXPECT_EQ(rook.m_pos[FULL], squareNamed("a2"));
    EXPECT_EQ(rook.m_serial[FULL], board.m_moveSerial);

    EXPECT_EQ(board.userMove("a2a1"), MOVE_ERR_OUT_OF_BOUNDS);
    EXPECT_EQ(at("a2"), &rook);
    EXPECT_EQ(board.userMove("h1g3"), MOVE_OK);  // the other pieces play on
    EXPECT_EQ(log.text(), HISTORY_FULL);
}

TEST_F(MovesTest, FullPieceCanStillBeCapturedAndReleased) {
    BoardBuilder builder(board);
    ChessPiece& full = builder.put(piece_id::BLACK_ROOK, "a8", FULL, OLD_SERIAL);
    builder.put(piece_id::WHITE_ROOK, "a1");
    const BoardState before = stateOf(board);

    MoveWord move = typed("a1a8");
    ASSERT_EQ(make(move), MOVE_OK);
    EXPECT_FALSE(full.m_alive);
    ASSERT_EQ(board.reverseMove(move), MOVE_OK);
    EXPECT_TRUE(sameState(before, stateOf(board)));
}

// Castling needs a rook that has never moved, so a rook with a full history is never
// offered for castling: the king's two-square move is refused as not listed.
TEST_F(MovesTest, CastlingWithAFullRookHistoryIsRefused) {
    BoardBuilder builder(board);
    builder.put(piece_id::WHITE_KING, "e1");
    builder.put(piece_id::WHITE_ROOK, "h1", FULL, OLD_SERIAL);
    const BoardState before = stateOf(board);
    const MoveWord word = generated("e1", squareNamed("g1") | ENTRY_CASTLING);
    MoveWord move = word;

    EXPECT_EQ(make(move), MOVE_ERR_INVALID_DST);
    EXPECT_EQ(log.text(), "forwardMove - move error dst invalid\n");
    EXPECT_EQ(move, word);
    EXPECT_TRUE(sameState(before, stateOf(board)));
}

}  // namespace
