// Writing positions as FEN: the inverse of the reader, and the board's whole position
// as the moves played left it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "board/position_setup.h"
#include "board/status.h"
#include "search/engine.h"
#include "support/log_capture.h"

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Texts the writer gives back exactly: every field it writes, each kind of value.
constexpr const char* WRITTEN_FENS[] = {
    START_FEN,
    "4k3/8/8/8/8/8/8/4K3 b - - 0 1",
    "r3k2r/8/8/8/3pP3/8/8/R3K2R b Kq e3 0 1",
    "7k/8/8/3pP3/8/8/8/K7 w - d6 0 1",
    "1nbqkbn1/P6P/8/8/8/8/7p/RNBQKBNR w KQ - 0 1",
};

TEST(FenWriter, ReadAndWrittenBackAlike) {
    for (const char* fen : WRITTEN_FENS) {
        setup::Description position;
        ASSERT_EQ(setup::parseFen(fen, position), nullptr) << fen;
        EXPECT_EQ(setup::writeFen(position), fen);
    }
}

TEST(FenWriter, CountersAreWrittenAsTheyStartAndUnknownIdsAsAQuestionMark) {
    setup::Description position;
    ASSERT_EQ(setup::parseFen("4k3/8/8/8/8/8/8/4K3 w - - 31 77", position), nullptr);
    EXPECT_EQ(setup::writeFen(position), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    position.squares[0] = 99;
    EXPECT_EQ(setup::writeFen(position), "4k3/8/8/8/8/8/8/?3K3 w - - 0 1");
}

class BoardFen : public ::testing::Test {
  protected:
    Position board;
    LogCapture log{board};

    void play(std::initializer_list<const char*> moves) {
        for (const char* move : moves)
            ASSERT_EQ(board.userMove(move), MOVE_OK) << move;
    }
    void setUp(const char* fen) { ASSERT_EQ(setup::loadFen(fen, board), nullptr) << fen; }
};

TEST_F(BoardFen, StartAndDoubleStep) {
    board.newGame();
    EXPECT_EQ(setup::fenOf(board, true), START_FEN);
    play({"e2e4"});
    EXPECT_EQ(setup::fenOf(board, false),
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // The chance passes with the next move; a single step gives none.
    play({"g8f6", "e4e5"});
    EXPECT_EQ(setup::fenOf(board, false),
              "rnbqkb1r/pppppppp/5n2/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    play({"d7d5"});
    EXPECT_EQ(setup::fenOf(board, true),
              "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 1");
    ASSERT_TRUE(board.takeBack());
    EXPECT_EQ(setup::fenOf(board, false),
              "rnbqkb1r/pppppppp/5n2/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

TEST_F(BoardFen, AMovedKingOrRookLosesItsRightsForGood) {
    setUp("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    play({"h1g1", "e8d8", "g1h1", "d8e8"});
    EXPECT_EQ(setup::fenOf(board, true), "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1");
}

// What a set-up lays on comes back out of the board, a right whose pieces are not at
// home dropped.
TEST_F(BoardFen, SetUpComesBackOut) {
    for (const char* fen : WRITTEN_FENS) {
        setUp(fen);
        setup::Description position;
        ASSERT_EQ(setup::parseFen(fen, position), nullptr);
        EXPECT_EQ(setup::fenOf(board, position.whiteToMove), fen);
    }
    setUp("r3k2r/8/8/8/8/8/8/1R2K2R w KQkq - 0 1");
    EXPECT_EQ(setup::fenOf(board, true), "r3k2r/8/8/8/8/8/8/1R2K2R w Kkq - 0 1");
}

}  // namespace
