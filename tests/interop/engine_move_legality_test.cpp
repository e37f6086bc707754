// The engine's own move must be one that a chess interface accepts. xboard forfeits
// a game on the spot when an engine castles out of check or across an attacked
// square, or captures en passant after the turn right after the double step; real
// games under xboard ended that way, before the engine's own move kept to these rules.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/status.h"
#include "support/board_builder.h"

namespace {

using namespace piece_id;

// Enough tie-break seeds that a move among a handful of equals comes up many times.
constexpr uint32_t SEED_COUNT = 64;

class PositionMoveLegality : public ::testing::Test {
  protected:
    // How many of the seeds make the engine choose `move`, each from a freshly set-up
    // position.
    int timesChosen(const std::function<void()>& setUp, int32_t depth, const char* move) {
        int count = 0;
        for (uint32_t seed = 1; seed <= SEED_COUNT; ++seed) {
            setUp();
            board.setMaxDepth(depth);
            board.searcher().thinkSeeded(seed);
            if (!board.isGameOver() && std::string(board.getMoveText()) == move) ++count;
        }
        return count;
    }

    // The game from the initial position, with the side to move set for the engine.
    void play(const std::vector<const char*>& moves) {
        board.newGame();
        for (const char* move : moves)
            ASSERT_EQ(board.userMove(move), MOVE_OK) << move;
        board.position().setPly(static_cast<int32_t>(moves.size()));
    }

    Engine board;
};

// An unmoved white king on e1 and rook on h1; the bishop on b4 gives check. The king
// has four plain steps out of check, and castling must not be a fifth.
TEST_F(PositionMoveLegality, NeverCastlesOutOfCheck) {
    const auto setUp = [&] {
        BoardBuilder builder(board.position());
        builder.put(WHITE_KING, "e1");
        builder.put(WHITE_ROOK, "h1");
        builder.put(WHITE_PAWN, "h2", 1, 1);
        builder.put(BLACK_KING, "a8", 1, 2);
        builder.put(BLACK_BISHOP, "b4", 1, 2);
        board.position().setPly(0);
    };
    EXPECT_EQ(timesChosen(setUp, 2, "e1g1"), 0) << "of " << SEED_COUNT << " seeds";
}

// From a game against Fairy-Max: the white queen on d2 watches d8, which Black's king
// would cross castling long. xboard forfeited the game for e8c8.
TEST_F(PositionMoveLegality, NeverCastlesAcrossAnAttackedSquare) {
    const auto setUp = [&] {
        play({"f2f3", "b7b5", "g2g4", "c8b7", "b1a3", "b7c6", "c2c4", "b5c4", "a3c4", "g8f6",
              "c4e5", "c6d5", "g4g5", "f6h5", "f1h3", "d7d6", "h3g4", "d6e5", "g4h5", "c7c6",
              "d2d4", "e5d4", "d1d4", "h8g8", "c1f4", "d8a5", "b2b4", "a5a4", "d4d2", "b8a6",
              "e2e4", "d5a2", "a1a2", "a4b5", "a2a5", "b5c4", "b4b5"});
    };
    EXPECT_EQ(timesChosen(setUp, 3, "e8c8"), 0) << "of " << SEED_COUNT << " seeds";
}

// After 1. e4 h6 2. e5 d5 3. Nf3 h5 the pawn on d5 can no longer be taken en passant;
// at depth 1 taking it would be White's only capture.
TEST_F(PositionMoveLegality, NeverCapturesEnPassantAfterTheNextTurn) {
    const auto setUp = [&] { play({"e2e4", "h7h6", "e4e5", "d7d5", "g1f3", "h6h5"}); };
    EXPECT_EQ(timesChosen(setUp, 1, "e5d6"), 0) << "of " << SEED_COUNT << " seeds";
}

}  // namespace
