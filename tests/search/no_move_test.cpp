/*
 * Checks a search for a side that has nothing it can play: the game ends, the log shows the moves
 * considered and empty best lines, and both the board and the stored move text stay as they were.
 * Each position runs for White and, mirrored, for Black. The expected count comes from an
 * exhaustive walk of the same position.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "search_fixture.h"

namespace {

using namespace search_test;

struct NoMoveCase {
    const char* name;
    Placements position;  // White to move
    uint32_t depth;
};

const Placements NO_WHITE_PIECES = {{piece_id::BLACK_KING, "h8"}, {piece_id::BLACK_ROOK, "a8"}};
const Placements STALEMATED_KING = {
    {piece_id::WHITE_KING, "a1"}, {piece_id::BLACK_QUEEN, "b3"}, {piece_id::BLACK_KING, "h8"}};
// The rook checks along the empty first rank and covers g1 too. The h2 pawn can still move, say
// h2xg3, but that leaves the king to be taken.
const Placements MATED_KING = {{piece_id::WHITE_KING, "h1"}, {piece_id::WHITE_PAWN, "g2"},
                               {piece_id::WHITE_PAWN, "h2"}, {piece_id::BLACK_ROOK, "a1"},
                               {piece_id::BLACK_KING, "h8"}, {piece_id::BLACK_PAWN, "g3"}};

// Either White has nothing to move, or every move of the king walks into a capture.
// At depth 1 no reply is looked at: the root rule alone drops the king's moves.
const NoMoveCase NO_MOVE_CASES[] = {
    {"NoWhitePieces", NO_WHITE_PIECES, 1},
    {"NoWhitePiecesDeeper", NO_WHITE_PIECES, 3},
    {"StalematedKingAtDepthOne", STALEMATED_KING, 1},
    {"StalematedKing", STALEMATED_KING, 2},
    {"StalematedKingDeeper", STALEMATED_KING, 3},
    {"MatedKingAtDepthOne", MATED_KING, 1},
    {"MatedKing", MATED_KING, 2},
};

// Without white pieces this gives "0 moves considered", then one empty record for each best line.
std::string expectedNoMoveOutput(int64_t considered) {
    std::string text = std::to_string(considered) + " moves considered\n";
    for (uint32_t i = 0; i < BEST_LINE_COUNT; ++i)
        text += EMPTY_RECORD_TEXT;
    return text;
}

class NoMove : public testing::TestWithParam<NoMoveCase> {
  protected:
    // Searches the case's position; `board` may carry an earlier engine move.
    void searchWithoutMove(Engine& board, bool white) {
        const NoMoveCase& c = GetParam();
        setUp(board, white ? c.position : mirrored(c.position));
        // Plays and takes back moves on this same board, so it has to come before the snapshot.
        const int64_t walked = countGenerated(board.position(), c.depth, white);
        const std::string before = describeState(board);
        char textBefore[MOVE_TEXT_SIZE];
        std::memcpy(textBefore, board.searcher().getMoveText(), sizeof textBefore);

        MemoryStream log;
        board.setLogFile(log.stream());
        prepare(board, white, c.depth);
        EXPECT_EQ(board.searcher().thinkSeeded(9), 1);

        EXPECT_TRUE(board.isGameOver());
        EXPECT_EQ(describeState(board), before);
        // Compares the whole buffer, so a change behind the terminating NUL shows as well.
        EXPECT_EQ(std::memcmp(board.searcher().getMoveText(), textBefore, sizeof textBefore), 0);
        EXPECT_EQ(log.text(), expectedNoMoveOutput(walked));
        EXPECT_EQ(filledLines(board), 0u);
        // The log dies with this function while the caller's engine lives on, so the engine must
        // drop the stream first.
        board.setLogFile(nullptr);
    }
};

TEST_P(NoMove, BeforeAnyEngineMoveLeavesTheTextEmpty) {
    for (const bool white : {true, false}) {
        SCOPED_TRACE(white ? "White" : "Black");
        Engine board;
        searchWithoutMove(board, white);
        EXPECT_STREQ(board.getMoveText(), "");
    }
}

TEST_P(NoMove, KeepsTheTextOfTheEarlierMove) {
    for (const bool white : {true, false}) {
        SCOPED_TRACE(white ? "White" : "Black");
        Engine board;
        board.newGame();
        prepare(board, true, 1);
        board.searcher().thinkSeeded(4);
        ASSERT_FALSE(board.isGameOver());
        const std::string earlier = board.getMoveText();
        // Four characters are just the two squares, as in "e2e4", since no first move captures or
        // promotes.
        ASSERT_EQ(earlier.size(), 4u);

        searchWithoutMove(board, white);
        EXPECT_EQ(board.getMoveText(), earlier);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, NoMove, testing::ValuesIn(NO_MOVE_CASES),
                         [](const testing::TestParamInfo<NoMoveCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
