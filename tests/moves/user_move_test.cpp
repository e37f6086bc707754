// Moves entered as coordinate text from the initial position.

#include "moves/moves_fixture.h"

namespace {

constexpr int32_t WHITE_E_PAWN = 12;  // set index of the pawn on e2
constexpr int32_t BLACK_E_PAWN = 11;  // set index of the pawn on e7
// newGame keeps counting serials, so start from one that is not zero.
constexpr int32_t EARLIER_SERIAL = 7;

// Each test starts from a new game with the serial at 7, so the first move made must carry serial
// 8. A count restarted from zero would give 1 and fail.
class UserMoveTest : public MovesTest {
  protected:
    void SetUp() override {
        board.newGame();
        board.m_moveSerial = EARLIER_SERIAL;
    }
};

TEST_F(UserMoveTest, PawnDoubleStepIsMade) {
    ASSERT_EQ(board.userMove("e2e4"), MOVE_OK);

    const ChessPiece& pawn = board.m_whitePieces[WHITE_E_PAWN];
    EXPECT_EQ(at("e4"), &pawn);
    EXPECT_EQ(at("e2"), nullptr);
    EXPECT_EQ(pawn.m_curPos, squareNamed("e4"));
    EXPECT_EQ(pawn.m_nMoves, 1);
    // Index 1 is the entry of the first move, so m_nMoves, now 1, is also the index of the newest
    // entry in m_pos and m_serial.
    EXPECT_EQ(pawn.m_pos[1], squareNamed("e4"));
    EXPECT_EQ(pawn.m_serial[1], EARLIER_SERIAL + 1);
    EXPECT_EQ(board.m_moveSerial, EARLIER_SERIAL + 1);
    EXPECT_EQ(pawn.m_type, piece_id::WHITE_PAWN);
    EXPECT_EQ(log.text(), "");
}

TEST_F(UserMoveTest, QuietMoveWritesNoJailSlotAndNoPromotion) {
    MoveWord move = withJail(typed("e2e4"), 0);  // a stale slot from an earlier use
    ASSERT_EQ(make(move), MOVE_OK);
    // make writes back into the caller's word: the stale slot 0 must be replaced, not left to pass
    // for a capture.
    EXPECT_EQ(moveJail(move), NO_JAIL);
    EXPECT_FALSE(isPromotionMove(move));
    EXPECT_EQ(moveSrc(move), squareNamed("e2"));
    EXPECT_EQ(moveDst(move), squareNamed("e4"));
}

// userMove doesn't check whose turn it is, so Black's pawn moves straight after newGame.
TEST_F(UserMoveTest, BlackMayMoveFirst) {
    ASSERT_EQ(board.userMove("e7e5"), MOVE_OK);
    EXPECT_EQ(at("e5"), &board.m_blackPieces[BLACK_E_PAWN]);
    EXPECT_EQ(at("e7"), nullptr);
}

struct RefusedCase {
    const char* text;
    int32_t status;
    const char* diagnostic;
};

// The first five texts parse and are refused by the move code; the rest fail in the parser, before
// anything is logged. Squares count from a1 = 0 along the ranks, so the empty e3 is 2 * 8 + 4 =
// 20. A blocked piece reports 0 moves, while the g1 knight has moves, just none to g3.
const RefusedCase REFUSED[] = {
    {"e2e5", MOVE_ERR_INVALID_DST, "forwardMove - move error dst invalid\n"},
    {"e3e4", MOVE_ERR_INVALID_SRC, "forwardMove - move error src:20 invalid\n"},
    {"a1a2", MOVE_ERR_INVALID_DST, "forwardMove - dst possible moves: 0\n"},
    {"g1g3", MOVE_ERR_INVALID_DST, "forwardMove - move error dst invalid\n"},
    {"e1e2", MOVE_ERR_INVALID_DST, "forwardMove - dst possible moves: 0\n"},
    {"e2e", MOVE_ERR_BAD_TEXT, ""},
    {"", MOVE_ERR_BAD_TEXT, ""},
    {"i2e4", MOVE_ERR_BAD_TEXT, ""},
    {"e2e9", MOVE_ERR_BAD_TEXT, ""},
    {"e2-e4", MOVE_ERR_BAD_TEXT, ""},
};

TEST_F(UserMoveTest, RefusedTextGivesItsStatusAndDiagnosticAndChangesNothing) {
    for (const RefusedCase& c : REFUSED) {
        // One newGame serves all the cases because no refusal may change the board.
        SCOPED_TRACE(c.text);
        const BoardState before = stateOf(board);
        LogCapture caseLog(board);
        EXPECT_EQ(board.userMove(c.text), c.status);
        EXPECT_EQ(caseLog.text(), c.diagnostic);
        EXPECT_TRUE(sameState(before, stateOf(board)));
    }
}

// The caller's word and flag come back untouched from a refusal.
TEST_F(UserMoveTest, RefusedMoveLeavesWordAndFlagAlone) {
    for (const RefusedCase& c : REFUSED) {
        MoveWord parsed = 0;
        if (parseMoveText(c.text, parsed) != MOVE_OK) continue;
        SCOPED_TRACE(c.text);
        // A made quiet move overwrites the slot with NO_JAIL, so a surviving 5 shows that the
        // refusal came before that write.
        const MoveWord word = withJail(parsed, 5);
        MoveWord move = word;
        kingCaptured = false;

        EXPECT_EQ(make(move), c.status);
        EXPECT_EQ(move, word);
        EXPECT_FALSE(kingCaptured);
    }
}

TEST_F(UserMoveTest, RefusalWithoutLogIsSilentAndKeepsItsStatus) {
    board.setLogFile(nullptr);
    for (const RefusedCase& c : REFUSED) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(board.userMove(c.text), c.status);
    }
    EXPECT_EQ(log.text(), "");
}

// The fifth character is a space here. In a promotion such as b7b8n that character picks the
// piece, so this covers only text that names none.
TEST_F(UserMoveTest, TextAfterTheFourthCharacterIsIgnored) {
    ASSERT_EQ(board.userMove("g1f3 and more\n"), MOVE_OK);
    EXPECT_EQ(at("f3"), &board.m_whitePieces[6]);
}

// Only the generator's list is consulted: exposing one's own king is allowed.
TEST_F(MovesTest, MoveThatExposesOwnKingIsAccepted) {
    BoardBuilder builder(board);
    builder.put(piece_id::WHITE_KING, "e1");
    ChessPiece& pinned = builder.put(piece_id::WHITE_ROOK, "e2");
    // Once the rook leaves e2, the e file is open from e8 to the king on e1.
    builder.put(piece_id::BLACK_ROOK, "e8");

    EXPECT_EQ(board.userMove("e2d2"), MOVE_OK);
    EXPECT_EQ(at("d2"), &pinned);
}

// A piece id outside 1..12 has no generator; the move is refused with count -1.
TEST_F(MovesTest, PieceWithoutGeneratorIsRefused) {
    for (const int32_t badId : {piece_id::EMPTY, piece_id::COUNT}) {
        SCOPED_TRACE(badId);
        BoardBuilder builder(board);
        // The piece is placed as a real pawn and only then given the bad id, so the id alone is
        // wrong. Count -1 tells this apart from a blocked piece's 0.
        builder.put(piece_id::WHITE_PAWN, "e2").m_type = badId;
        const BoardState before = stateOf(board);
        LogCapture caseLog(board);

        EXPECT_EQ(board.userMove("e2e3"), MOVE_ERR_INVALID_DST);
        EXPECT_EQ(caseLog.text(), "forwardMove - dst possible moves: -1\n");
        EXPECT_TRUE(sameState(before, stateOf(board)));
    }
}

}  // namespace
