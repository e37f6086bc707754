/*
 * Checks the text diagram of a board against whole expected drawings: the initial position, one
 * after a capture, and one with promotions on both sides. Each test sets up the fixture's board,
 * plays its moves through userMove and compares what printBoard wrote. The last two tests check
 * the line lengths and the case of no stream.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "search/engine.h"
#include "support/board_builder.h"
#include "written_text.h"

namespace {

// Rank 8 comes first, White is in capitals, and an empty line closes the diagram.
const char* const INITIAL_DIAGRAM =
    "   a b c d e f g h\n"
    "  #-|-|-|-|-|-|-|-#\n"
    "8 |r n b q k b n r| 8\n"
    "7 |p p p p p p p p| 7\n"
    "6 |. . . . . . . .| 6\n"
    "5 |. . . . . . . .| 5\n"
    "4 |. . . . . . . .| 4\n"
    "3 |. . . . . . . .| 3\n"
    "2 |P P P P P P P P| 2\n"
    "1 |R N B Q K B N R| 1\n"
    "  #-|-|-|-|-|-|-|-#\n"
    "   a b c d e f g h\n"
    "\n";

std::string diagramOf(const Position& board) {
    return writtenText([&board](FILE* stream) { EXPECT_EQ(board.printBoard(stream), 1); });
}

// A refused move ends this helper but not the calling test, which goes on to compare the diagram
// and fails there too.
void play(Position& board, std::initializer_list<const char*> moves) {
    for (const char* move : moves)
        ASSERT_EQ(board.userMove(move), 1) << move;
}

class PrintBoardTest : public testing::Test {
  protected:
    Position board;
};

TEST_F(PrintBoardTest, DrawsTheInitialPosition) {
    board.newGame();
    EXPECT_EQ(diagramOf(board), INITIAL_DIAGRAM);
}

// The captured pawn sits in the jail and shows nowhere.
TEST_F(PrintBoardTest, DrawsThePositionAfterAFewMoves) {
    board.newGame();
    play(board, {"e2e4", "d7d5", "e4d5", "g8f6"});
    EXPECT_EQ(diagramOf(board),
              "   a b c d e f g h\n"
              "  #-|-|-|-|-|-|-|-#\n"
              "8 |r n b q k b . r| 8\n"
              "7 |p p p . p p p p| 7\n"
              "6 |. . . . . n . .| 6\n"
              "5 |. . . P . . . .| 5\n"
              "4 |. . . . . . . .| 4\n"
              "3 |. . . . . . . .| 3\n"
              "2 |P P P P . P P P| 2\n"
              "1 |R N B Q K B N R| 1\n"
              "  #-|-|-|-|-|-|-|-#\n"
              "   a b c d e f g h\n"
              "\n");
}

// The symbol follows the piece's current id, so a promoted pawn shows as a queen.
TEST_F(PrintBoardTest, DrawsAPromotedPawnAsAQueen) {
    BoardBuilder builder(board);
    builder.put(piece_id::WHITE_KING, "e1");
    builder.put(piece_id::WHITE_PAWN, "b7", 5, 9);
    builder.put(piece_id::BLACK_ROOK, "a8");
    builder.put(piece_id::BLACK_KING, "h8");
    builder.put(piece_id::BLACK_PAWN, "h2", 5, 10);
    // White promotes by taking the rook on a8, Black by a plain step to h1, so both ways of
    // reaching the last rank are drawn.
    play(board, {"b7a8", "h2h1"});
    EXPECT_EQ(diagramOf(board),
              "   a b c d e f g h\n"
              "  #-|-|-|-|-|-|-|-#\n"
              "8 |Q . . . . . . k| 8\n"
              "7 |. . . . . . . .| 7\n"
              "6 |. . . . . . . .| 6\n"
              "5 |. . . . . . . .| 5\n"
              "4 |. . . . . . . .| 4\n"
              "3 |. . . . . . . .| 3\n"
              "2 |. . . . . . . .| 2\n"
              "1 |. . . . K . . q| 1\n"
              "  #-|-|-|-|-|-|-|-#\n"
              "   a b c d e f g h\n"
              "\n");
}

TEST_F(PrintBoardTest, LinesHaveTheirFixedLengths) {
    board.newGame();
    std::istringstream diagram(diagramOf(board));
    std::vector<size_t> lengths;
    for (std::string line; std::getline(diagram, line);)
        lengths.push_back(line.size());
    // File letters take 3 + 15 = 18 characters, borders 2 + 17 = 19, ranks 2 + 17 + 2 = 21. The
    // closing 0 is the empty line at the end.
    const std::vector<size_t> expected = {18, 19, 21, 21, 21, 21, 21, 21, 21, 21, 19, 18, 0};
    EXPECT_EQ(lengths, expected);
}

TEST_F(PrintBoardTest, NullStreamWritesNothing) {
    board.newGame();
    // Capturing standard output shows that a null stream does not fall back to it; the call still
    // reports 1.
    testing::internal::CaptureStdout();
    EXPECT_EQ(board.printBoard(nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
