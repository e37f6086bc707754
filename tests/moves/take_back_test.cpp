// The record of the game's moves and taking them back: every take-back restores the
// board exactly, across captures, promotions of every kind, castling and en passant,
// and the record stops at the start of the game or of the set-up.

#include <vector>

#include "board/position_setup.h"
#include "moves/moves_fixture.h"

namespace {

class TakeBackTest : public MovesTest {
  protected:
    void setUpFen(const char* fen) { ASSERT_EQ(setup::loadFen(fen, board), nullptr); }

    // Makes the moves one by one, then takes them all back, comparing the whole
    // board with the state before each move.
    void playAndTakeBack(const std::vector<const char*>& moves) {
        std::vector<BoardState> before;
        for (const char* move : moves) {
            before.push_back(stateOf(board));
            ASSERT_EQ(board.userMove(move), MOVE_OK) << move;
        }
        ASSERT_EQ(board.recordedMoves(), static_cast<int32_t>(moves.size()));
        for (size_t i = moves.size(); i-- > 0;) {
            SCOPED_TRACE(moves[i]);
            ASSERT_TRUE(board.takeBack());
            EXPECT_TRUE(sameState(before[i], stateOf(board)));
        }
        EXPECT_EQ(board.recordedMoves(), 0);
    }
};

// En passant from the set-up's square and from a double step in the game, both
// castlings, quiet and capturing promotions to every kind.
TEST_F(TakeBackTest, EverySpecialMoveComesBackExactly) {
    setUpFen("r3k2r/1P4P1/8/3pP3/3p4/8/1pP3p1/R3K2R w KQkq d6 0 1");
    const BoardState start = stateOf(board);
    playAndTakeBack({"e5d6", "e8c8", "b7b8n", "g2h1b", "e1c1", "b2b1r", "c2c4", "d4c3", "g7h8q",
                     "h8d8", "c8d8"});
    EXPECT_TRUE(sameState(start, stateOf(board)));
    // The set-up is where take-backs stop.
    EXPECT_FALSE(board.takeBack());
    EXPECT_TRUE(sameState(start, stateOf(board)));
}

// What each move did is checked on the way, so the round trip above covers the
// moves it means to.
TEST_F(TakeBackTest, TheSequenceMakesWhatItSays) {
    setUpFen("r3k2r/1P4P1/8/3pP3/3p4/8/1pP3p1/R3K2R w KQkq d6 0 1");
    const struct {
        const char* move;
        const char* square;
        int32_t id;
        bool capture;
    } steps[] = {
        {"e5d6", "d6", piece_id::WHITE_PAWN, true},
        {"e8c8", "d8", piece_id::BLACK_ROOK, false},
        {"b7b8n", "b8", piece_id::WHITE_KNIGHT, false},
        {"g2h1b", "h1", piece_id::BLACK_BISHOP, true},
        {"e1c1", "d1", piece_id::WHITE_ROOK, false},
        {"b2b1r", "b1", piece_id::BLACK_ROOK, false},
        {"c2c4", "c4", piece_id::WHITE_PAWN, false},
        {"d4c3", "c3", piece_id::BLACK_PAWN, true},
        {"g7h8q", "h8", piece_id::WHITE_QUEEN, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.move);
        ASSERT_EQ(board.userMove(step.move), MOVE_OK);
        ASSERT_NE(at(step.square), nullptr);
        EXPECT_EQ(at(step.square)->m_type, step.id);
        const MoveWord made = board.m_record[board.recordedMoves() - 1];
        EXPECT_EQ(isCaptureMove(made), step.capture);
    }
    EXPECT_EQ(at("d5"), nullptr);  // taken en passant
    EXPECT_EQ(at("c4"), nullptr);
}

// From the start of a game: nothing to take back, then the engine's own move is
// recorded and taken back like the user's.
TEST_F(TakeBackTest, TheEnginesMoveIsRecordedToo) {
    board.newGame();
    const BoardState start = stateOf(board);
    EXPECT_FALSE(board.takeBack());
    EXPECT_TRUE(sameState(start, stateOf(board)));

    ASSERT_EQ(board.userMove("e2e4"), MOVE_OK);
    const BoardState afterUser = stateOf(board);
    board.setPly(1);
    engine.setMaxDepth(2);
    engine.searcher().thinkSeeded(1);
    ASSERT_EQ(board.recordedMoves(), 2);
    EXPECT_STREQ(moveToText(board.m_record[1], false).c_str(), engine.getMoveText());
    ASSERT_TRUE(board.takeBack());
    EXPECT_TRUE(sameState(afterUser, stateOf(board)));
    ASSERT_TRUE(board.takeBack());
    EXPECT_TRUE(sameState(start, stateOf(board)));
    EXPECT_FALSE(board.takeBack());
}

// A refused move is not recorded, and newGame starts an empty record.
TEST_F(TakeBackTest, OnlyMadeMovesAreRecorded) {
    board.newGame();
    EXPECT_TRUE(isMoveRefused(board.userMove("e2e5")));
    EXPECT_TRUE(isMoveRefused(board.userMove("junk")));
    EXPECT_EQ(board.recordedMoves(), 0);
    ASSERT_EQ(board.userMove("g1f3"), MOVE_OK);
    board.newGame();
    EXPECT_EQ(board.recordedMoves(), 0);
    EXPECT_FALSE(board.takeBack());
}

// The half-move count is the game's: each move of the game, the user's or the
// engine's, passes the turn and each take-back gives it back; a refused move, the
// search's own moves and a failed take-back leave it; a set-up and a new game
// start it again.
TEST_F(TakeBackTest, TheCountFollowsTheGamesMoves) {
    board.newGame();
    EXPECT_EQ(board.ply(), 0);
    EXPECT_TRUE(board.whiteToMove());
    ASSERT_EQ(board.userMove("e2e4"), MOVE_OK);
    EXPECT_EQ(board.ply(), 1);
    EXPECT_FALSE(board.whiteToMove());
    EXPECT_TRUE(isMoveRefused(board.userMove("e2e4")));
    EXPECT_EQ(board.ply(), 1);
    MoveWord searched = typed("e7e5");
    ASSERT_EQ(board.forwardMove(searched, kingCaptured), MOVE_OK);
    ASSERT_EQ(board.reverseMove(searched), MOVE_OK);
    EXPECT_EQ(board.ply(), 1);
    engine.setMaxDepth(1);
    engine.searcher().thinkSeeded(1);
    EXPECT_EQ(board.ply(), 2);
    ASSERT_TRUE(board.takeBack());
    ASSERT_TRUE(board.takeBack());
    EXPECT_EQ(board.ply(), 0);
    EXPECT_FALSE(board.takeBack());
    EXPECT_EQ(board.ply(), 0);
    board.passTurn();
    EXPECT_EQ(board.ply(), 1);
    EXPECT_EQ(board.recordedMoves(), 0);
    setUpFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(board.ply(), 0);
    setUpFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(board.ply(), 1);
    board.newGame();
    EXPECT_EQ(board.ply(), 0);
}

}  // namespace
