#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/position_setup.h"
#include "board/status.h"
#include "search/engine.h"
#include "search/node_key.h"
#include "support/board_builder.h"

// The key of a node names its pieces by slot with square and kind, the history the
// rules read, the depth and ply and the sides: the same position reached by another
// move order has the same key, and a change of any of these changes it.

namespace {

using namespace piece_id;

constexpr node_key::Node NODE{4, 2, true, true};

uint64_t keyOf(const Position& board, const node_key::Node& node = NODE) {
    return node_key::keyOf(board.m_whitePieces, board.m_blackPieces, board.m_board, node);
}

void play(Position& board, const char* moves) {
    board.newGame();
    std::string text(moves);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(' ', start);
        const std::string move = text.substr(start, end - start);
        ASSERT_EQ(board.userMove(move.c_str()), MOVE_OK) << move;
        start = end == std::string::npos ? text.size() : end + 1;
    }
}

void setUp(Position& board, const char* fen) {
    ASSERT_EQ(setup::loadFen(fen, board), nullptr) << fen;
}

TEST(NodeKey, MoveOrdersThatMeetShareTheKey) {
    Position one;
    Position other;
    play(one, "g1f3 g8f6 b1c3 b8c6");
    play(other, "b1c3 b8c6 g1f3 g8f6");
    EXPECT_EQ(keyOf(one), keyOf(other));
    // A knight out and back has moved, but nothing the rules read has changed.
    play(one, "g1f3 g8f6 f3g1 f6g8 e2e4");
    play(other, "e2e4");
    EXPECT_EQ(keyOf(one), keyOf(other));
}

// Pairs of positions that differ in one thing the search's results depend on.
struct Difference {
    const char* what;
    const char* first;
    const char* second;
};

TEST(NodeKey, EachThingTheRulesReadChangesTheKey) {
    const Difference differences[] = {
        {"a piece's square", "4k3/8/8/8/8/8/2B5/4K3 w - - 0 1", "4k3/8/8/8/8/2B5/8/4K3 w - - 0 1"},
        {"a piece's kind", "4k3/8/8/8/8/8/2B5/4K3 w - - 0 1", "4k3/8/8/8/8/8/2N5/4K3 w - - 0 1"},
        {"a castling right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
         "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1"},
        {"an en passant chance", "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1",
         "4k3/8/8/2pP4/8/8/8/4K3 w - - 0 1"},
    };
    for (const Difference& difference : differences) {
        SCOPED_TRACE(difference.what);
        Position first;
        Position second;
        setUp(first, difference.first);
        setUp(second, difference.second);
        EXPECT_NE(keyOf(first), keyOf(second));
    }
}

TEST(NodeKey, SlotsCountNotJustSquares) {
    // The same two white knights on the same squares, in swapped slots.
    Position one;
    Position other;
    play(one, "b1c3 g8f6 g1f3 f6g8");
    play(other, "b1c3 g8f6 c3e4 f6g8 e4g5 g8f6 g1f3 f6g8 f3d4 g8f6 d4b5 f6g8 b5c3 g8f6 g5f3 f6g8");
    for (const char* square : {"c3", "f3"}) {
        ASSERT_NE(one.m_board[squareNamed(square)], nullptr);
        ASSERT_NE(other.m_board[squareNamed(square)], nullptr);
    }
    EXPECT_NE(keyOf(one), keyOf(other));
}

TEST(NodeKey, HistoryRoomCountsOnlyWhereAPieceCouldFreeze) {
    auto keyWithKnightMoves = [](int32_t nMoves, uint32_t remaining) {
        Position board;
        BoardBuilder b(board);
        b.put(WHITE_KING, "e1", 1, 1);
        b.put(WHITE_KNIGHT, "d4", nMoves, 2);
        b.put(BLACK_KING, "e8", 1, 3);
        return keyOf(board, {remaining, 2, true, true});
    };
    const int32_t full = MAX_HISTORY - 1;
    // With 4 plies left the knight's side moves twice: room 2 cannot run out.
    EXPECT_EQ(keyWithKnightMoves(full - 2, 4), keyWithKnightMoves(3, 4));
    EXPECT_NE(keyWithKnightMoves(full - 1, 4), keyWithKnightMoves(3, 4));
    EXPECT_NE(keyWithKnightMoves(full, 4), keyWithKnightMoves(full - 1, 4));
    EXPECT_NE(keyWithKnightMoves(full - 2, 6), keyWithKnightMoves(3, 6));
}

TEST(NodeKey, TheNodesPlaceInTheSearchChangesTheKey) {
    Position board;
    board.newGame();
    const uint64_t key = keyOf(board);
    for (const node_key::Node& node :
         {node_key::Node{3, 2, true, true}, node_key::Node{4, 3, true, true},
          node_key::Node{4, 2, false, true}, node_key::Node{4, 2, true, false}}) {
        EXPECT_NE(keyOf(board, node), key);
    }
}

TEST(NodeKey, HoldsOnlyWhileNoSerialIsAheadOfTheBoard) {
    Position board;
    play(board, "e2e4 e7e5");
    EXPECT_TRUE(node_key::keysHold(board.m_whitePieces, board.m_blackPieces, board.m_moveSerial));
    board.m_whitePieces[0].m_serial[board.m_whitePieces[0].m_nMoves] = board.m_moveSerial + 1;
    EXPECT_FALSE(node_key::keysHold(board.m_whitePieces, board.m_blackPieces, board.m_moveSerial));
}

}  // namespace
