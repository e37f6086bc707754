#include <gtest/gtest.h>

#include <string>

#include "oracle/cache_equivalence.h"
#include "search/node_key.h"

// The key the walk keeps move by move, against the key made afresh from the board,
// at every node where the walk keeps one.

namespace oracle {
namespace {

// Every walk checks its kept keys while one of these lives.
class KeyChecking {
  public:
    KeyChecking() { node_key::setCheckingKeys(true); }
    ~KeyChecking() { node_key::setCheckingKeys(false); }
    KeyChecking(const KeyChecking&) = delete;
    KeyChecking& operator=(const KeyChecking&) = delete;
};

void expectKeysChecked() {
    const node_key::KeyChecks checks = node_key::keyChecks();
    EXPECT_GT(checks.checked, 0u);
    EXPECT_EQ(checks.differed, 0u) << "of " << checks.checked << " kept keys";
}

class KeptKey : public ::testing::TestWithParam<TestPosition> {};

// The positions hold promotions, castling, en passant chances and pieces whose
// history is (nearly) full; on several threads the subtrees keep their own keys.
TEST_P(KeptKey, IsTheFullKeyAtEveryNode) {
    const KeyChecking checking;
    TranspositionTable table;
    table.resize(TINY_TABLE_BYTES);
    for (uint32_t depth = 1; depth <= 4; ++depth) {
        for (const uint32_t threads : {1u, 3u})
            thinkAt(table, GetParam(), depth, 11u, threads);
    }
    expectKeysChecked();
}

INSTANTIATE_TEST_SUITE_P(Positions, KeptKey, ::testing::ValuesIn(positionsUnderBothRules()),
                         positionTestName);

// A knight and a rook whose histories fill during the game, so that their room enters
// the keys partway.
void buildFillingHistory(Position& board) {
    buildHistoryBoard(board, MAX_HISTORY - 4, 2, MAX_HISTORY - 4);
}

const TestPosition GAME_STARTS[] = {
    {"castling and en passant", nullptr, nullptr, 0,
     "r3k2r/pp3ppp/8/2pP4/8/8/PP3PPP/R3K2R w KQkq c6 0 1"},
    {"pawns about to promote", nullptr, nullptr, 0, "1n2k3/P6P/8/8/8/8/p6p/1N2K3 w - - 0 1"},
    {"histories filling", nullptr, buildFillingHistory, 0},
};

// The engine plays a game from each start with its table kept, taking back every
// third move and playing on, each search checking its keys.
TEST(KeptKey, AlongGamesWithTakeBacks) {
    const KeyChecking checking;
    for (const TestPosition& start : GAME_STARTS) {
        SCOPED_TRACE(start.name);
        Engine engine;
        ASSERT_EQ(setUp(engine, start), "");
        engine.table().resize(TINY_TABLE_BYTES);
        engine.setMaxDepth(4);
        int32_t ply = start.ply;
        for (uint32_t turn = 0; turn < 12 && !engine.isGameOver(); ++turn) {
            engine.position().setPly(ply);
            engine.searcher().thinkSeeded(turn);  // plays its move
            if (engine.isGameOver()) break;
            ++ply;
            if (turn % 3 == 2) {
                ASSERT_TRUE(engine.takeBack());
                --ply;
            }
        }
    }
    expectKeysChecked();
}

}  // namespace
}  // namespace oracle
