/*
 * Checks what an engine holds when built, after newGame, after clearGame and after its best lines
 * are reset. Two helpers describe the end states, a full initial position and no game at all, and
 * the tests bring an engine to one of them by different routes. Search state that the engine does
 * not expose is read through WalkAccess. Several tests first change a value away from its default,
 * so that a reset can be told from a value that was left alone.
 */
#include <gtest/gtest.h>

#include "search/engine.h"
#include "search/walk_access.h"

namespace {

// One index of both sets: the piece id and starting square of White's record and of Black's.
struct StartPiece {
    int32_t index;
    int32_t whiteId;
    Square whiteSquare;
    int32_t blackId;
    Square blackSquare;
};

// The search visits a side's pieces in set order, so the order is behaviour.
// Black index k stands on 63 - k, with king and queen swapped against White.
const StartPiece START_PIECES[] = {
    {0, 4, 0, 10, 63},  {1, 2, 1, 8, 62},   {2, 3, 2, 9, 61},   {3, 5, 3, 12, 60},
    {4, 6, 4, 11, 59},  {5, 3, 5, 9, 58},   {6, 2, 6, 8, 57},   {7, 4, 7, 10, 56},
    {8, 1, 8, 7, 55},   {9, 1, 9, 7, 54},   {10, 1, 10, 7, 53}, {11, 1, 11, 7, 52},
    {12, 1, 12, 7, 51}, {13, 1, 13, 7, 50}, {14, 1, 14, 7, 49}, {15, 1, 15, 7, 48},
};

// Square and record must point at each other: the board holds this very record, not an equal one.
// With no moves made, entry 0 of the history is the starting square.
void expectStartPiece(const Engine& board, const ChessPiece& piece, int32_t id, Square square) {
    EXPECT_EQ(board.position().m_board[square], &piece);
    EXPECT_EQ(piece.m_type, id);
    EXPECT_EQ(piece.m_curPos, square);
    EXPECT_EQ(piece.m_nMoves, 0);
    EXPECT_EQ(piece.m_pos[0], square);
    EXPECT_EQ(piece.m_serial[0], 0);
    EXPECT_TRUE(piece.m_alive);
    EXPECT_EQ(piece.m_pDimension, &board.position().m_dimension);
}

// The null checks are assertions because the loop below indexes both sets; a failure leaves this
// helper before that.
void expectInitialPosition(const Engine& board) {
    ASSERT_NE(board.position().m_whitePieces, nullptr);
    ASSERT_NE(board.position().m_blackPieces, nullptr);
    for (const StartPiece& start : START_PIECES) {
        SCOPED_TRACE(testing::Message() << "set index " << start.index);
        expectStartPiece(board, board.position().m_whitePieces[start.index], start.whiteId,
                         start.whiteSquare);
        expectStartPiece(board, board.position().m_blackPieces[start.index], start.blackId,
                         start.blackSquare);
        // Checks the table itself, not the engine: index 3 has to give 60.
        EXPECT_EQ(start.blackSquare, 63 - start.index);
    }
    // Squares 16 to 47 are the four ranks between the two sides, as each side fills 16 squares.
    for (Square square = 16; square < 48; ++square)
        EXPECT_EQ(board.position().m_board[square], nullptr);
    for (const ChessPiece* slot : board.position().m_jail)
        EXPECT_EQ(slot, nullptr);
}

// No game means null sets as well as empty squares and jail, so no pointer to a released record is
// left behind.
void expectNoGame(const Engine& board) {
    EXPECT_EQ(board.position().m_whitePieces, nullptr);
    EXPECT_EQ(board.position().m_blackPieces, nullptr);
    for (const ChessPiece* square : board.position().m_board)
        EXPECT_EQ(square, nullptr);
    for (const ChessPiece* slot : board.position().m_jail)
        EXPECT_EQ(slot, nullptr);
}

TEST(EngineConstruction, StartsWithoutPiecesAndWithDefaultSettings) {
    const Engine board;
    // The ply, the side to move and the best line arrays belong to the search state, which is
    // reached here through WalkAccess.
    const SearchState& walk = WalkAccess::of(board.searcher());
    expectNoGame(board);
    EXPECT_EQ(board.getMaxDepth(), 4u);
    EXPECT_FALSE(board.isGameOver());
    EXPECT_EQ(board.position().m_log, nullptr);
    EXPECT_EQ(board.position().m_dimension, 8);
    EXPECT_EQ(walk.m_searchPly, 0u);
    EXPECT_EQ(board.position().m_gamePly, 0);
    EXPECT_TRUE(walk.m_whiteToMove);
    EXPECT_EQ(board.searcher().movesConsidered(), 0);
    EXPECT_EQ(board.position().m_moveSerial, 0);
    EXPECT_STREQ(board.getMoveText(), "");
    for (uint32_t ply = 0; ply < MAX_LINE; ++ply) {
        EXPECT_EQ(walk.m_pvMoves[ply], 0u);
        EXPECT_EQ(walk.m_pvScores[ply], 0);
    }
}

TEST(EngineConstruction, HasEightResetBestLines) {
    const Engine board;
    const SearchState& walk = WalkAccess::of(board.searcher());
    ASSERT_EQ(board.searcher().bestLineCount(), 8u);
    ASSERT_NE(walk.m_bestLines, nullptr);
    for (uint32_t i = 0; i < board.searcher().bestLineCount(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(walk.m_bestLines[i], nullptr);
        // As a signed number this is -2147483647, one above the smallest int32_t, so it can still
        // be negated without overflow.
        EXPECT_EQ(walk.m_bestLines[i]->score, static_cast<int32_t>(0x80000001u));
        EXPECT_EQ(walk.m_bestLines[i]->length, 0u);
        // Compares each record with those before it, so that no two entries share one record.
        for (uint32_t j = 0; j < i; ++j)
            EXPECT_NE(walk.m_bestLines[i], walk.m_bestLines[j]);
    }
}

// The search leaves its lines in the records; a reset empties them by score and
// length alone.
TEST(BestLines, ResetEmptiesEveryRecordButKeepsItsArrays) {
    Engine board;
    SearchState& walk = WalkAccess::of(board.searcher());
    for (uint32_t i = 0; i < board.searcher().bestLineCount(); ++i) {
        // Scores 100 to 107 and length 3 differ from the reset values, so a record the reset
        // missed would show.
        walk.m_bestLines[i]->score = 100 + static_cast<int32_t>(i);
        walk.m_bestLines[i]->length = 3;
        walk.m_bestLines[i]->moves[0] = 0x1C0C0000u;
        walk.m_bestLines[i]->scores[0] = 7;
    }
    board.searcher().resetBestLines();
    for (uint32_t i = 0; i < board.searcher().bestLineCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walk.m_bestLines[i]->score, static_cast<int32_t>(0x80000001u));
        EXPECT_EQ(walk.m_bestLines[i]->length, 0u);
        // The old move and score are still in the arrays; length 0 is what marks them as not part
        // of a line.
        EXPECT_EQ(walk.m_bestLines[i]->moves[0], 0x1C0C0000u);
        EXPECT_EQ(walk.m_bestLines[i]->scores[0], 7);
    }
}

// Asking for the 8 lines already there must keep the same array and its contents: the pointer is
// unchanged and the score of 5 survives.
TEST(BestLines, AllocatingTheCountInForceChangesNothing) {
    Engine board;
    SearchState& walk = WalkAccess::of(board.searcher());
    SearchLine** const lines = walk.m_bestLines;
    walk.m_bestLines[0]->score = 5;
    EXPECT_EQ(board.searcher().allocBestLines(8), 1);
    EXPECT_EQ(walk.m_bestLines, lines);
    EXPECT_EQ(board.searcher().bestLineCount(), 8u);
    EXPECT_EQ(walk.m_bestLines[0]->score, 5);
}

TEST(NewGame, SetsUpEveryPieceOfBothSetsInOrder) {
    Engine board;
    board.newGame();
    expectInitialPosition(board);
}

TEST(NewGame, AgainAfterPlayGivesFreshRecords) {
    Engine board;
    board.setLogFile(nullptr);
    board.newGame();
    // A few moves with a capture, so histories grow and the jail holds a pawn.
    for (const char* move : {"e2e4", "d7d5", "e4d5", "g8f6"})
        ASSERT_EQ(board.userMove(move), 1);
    // Makes sure the capture on d5 did fill the jail, otherwise finding it empty after the second
    // newGame would prove nothing.
    ASSERT_NE(board.position().m_jail[0], nullptr);
    // Depth 6 and ply 4 both differ from the values of a new engine, 4 and 0, so what is kept can
    // be told from what is reset.
    board.setMaxDepth(6);
    board.position().setPly(4);
    // Taken before the second newGame, because the move serial is expected to carry on from one
    // game to the next.
    const int32_t serial = board.position().m_moveSerial;

    board.newGame();
    expectInitialPosition(board);
    // The settings are not part of a game; the half-move count is, and starts again.
    EXPECT_EQ(board.getMaxDepth(), 6u);
    EXPECT_EQ(board.position().m_log, nullptr);
    EXPECT_EQ(board.position().m_gamePly, 0);
    EXPECT_EQ(board.position().m_moveSerial, serial);
}

TEST(ClearGame, ReleasesBothSetsAndEmptiesSquaresAndJail) {
    Engine board;
    board.newGame();
    ASSERT_EQ(board.userMove("e2e4"), 1);
    ASSERT_EQ(board.userMove("d7d5"), 1);
    // The capture puts a piece in the jail, so clearGame has squares, sets and jail to empty.
    ASSERT_EQ(board.userMove("e4d5"), 1);
    board.setMaxDepth(7);

    board.position().clearGame();
    expectNoGame(board);
    // Depth and best lines belong to the engine's settings and outlast the game.
    EXPECT_EQ(board.getMaxDepth(), 7u);
    EXPECT_EQ(board.searcher().bestLineCount(), 8u);
}

// Clears twice with no sets to release, then starts a game to show that the board is still usable.
TEST(ClearGame, OnABoardWithoutPiecesIsHarmless) {
    Engine board;
    board.position().clearGame();
    board.position().clearGame();
    expectNoGame(board);
    board.newGame();
    expectInitialPosition(board);
}

}  // namespace
