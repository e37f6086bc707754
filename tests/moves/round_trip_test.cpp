// Property: making and taking back any generated move restores the position exactly.
// The positions come from random games, so captures, promotions, castlings and en
// passant captures all turn up among the moves tried.

#include <random>

#include "moves/moves_fixture.h"
#include "support/legal_moves.h"

namespace {

constexpr uint32_t FIRST_SEED = 1;
constexpr uint32_t GAME_COUNT = 40;
constexpr int MAX_GAME_PLIES = 160;  // far below the 245 moves a history holds

// How often each kind of move was made and taken back.
struct KindCounts {
    int positions = 0;
    int moves = 0;
    int captures = 0;
    int promotions = 0;
    int castlings = 0;
    int enPassant = 0;
    int kingCaptures = 0;
};

class RoundTripTest : public MovesTest {
  protected:
    KindCounts counts;

    // Every generated move of both sides, each made and taken back on its own.
    void checkEveryMoveOf(bool white) {
        for (MoveWord move : generatedMoves(board, white)) {
            const BoardState before = stateOf(board);
            const MoveWord word = move;
            kingCaptured = false;
            ASSERT_EQ(make(move), MOVE_OK) << moveToText(word, false).c_str();
            countKind(move);
            ASSERT_EQ(board.reverseMove(move), MOVE_OK) << moveToText(word, false).c_str();
            ASSERT_TRUE(sameState(before, stateOf(board))) << moveToText(word, false).c_str();
            ++counts.moves;
        }
    }

    void countKind(MoveWord made) {
        counts.captures += isCaptureMove(made) ? 1 : 0;
        counts.promotions += isPromotionMove(made) ? 1 : 0;
        counts.castlings += isCastlingMove(made) ? 1 : 0;
        counts.enPassant += isEnPassantMove(made) ? 1 : 0;
        counts.kingCaptures += kingCaptured ? 1 : 0;
    }

    // One random legal game; every position on the way is checked.
    void playAndCheck(uint32_t seed) {
        std::mt19937 random(seed);
        board.newGame();
        for (int ply = 0; ply < MAX_GAME_PLIES; ++ply) {
            const bool white = ply % 2 == 0;
            ++counts.positions;
            checkEveryMoveOf(true);
            checkEveryMoveOf(false);
            if (HasFatalFailure()) return;
            std::vector<MoveWord> legal = legalMoves(board, white);
            if (legal.empty()) return;
            MoveWord chosen = legal[random() % legal.size()];
            ASSERT_EQ(make(chosen), MOVE_OK);
        }
    }
};

TEST_F(RoundTripTest, EveryGeneratedMoveIsUndoneExactly) {
    for (uint32_t seed = FIRST_SEED; seed < FIRST_SEED + GAME_COUNT; ++seed) {
        SCOPED_TRACE(seed);
        playAndCheck(seed);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(log.text(), "");
    // The property says little unless every special move was among those tried.
    EXPECT_GT(counts.positions, 2000);
    EXPECT_GT(counts.captures, 0);
    EXPECT_GT(counts.promotions, 0);
    EXPECT_GT(counts.castlings, 0);
    EXPECT_GT(counts.enPassant, 0);
    EXPECT_GT(counts.kingCaptures, 0);
    RecordProperty("positions", counts.positions);
    RecordProperty("moves", counts.moves);
    RecordProperty("promotions", counts.promotions);
    RecordProperty("castlings", counts.castlings);
    RecordProperty("en_passant", counts.enPassant);
}

}  // namespace
