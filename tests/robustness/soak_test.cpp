#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "robustness/self_play_soak.h"
#include "support/board_builder.h"

namespace {

// A game cannot outlast the histories: each side has at most 16 pieces of 245 moves,
// and a side without a move passes its turn. Every game must run into the state in
// which neither side can move well before this many plies.
constexpr int64_t GAME_PLY_BOUND = 20000;
constexpr uint32_t SEED_STRIDE = 7919;
constexpr int32_t LAST_HISTORY_ENTRY = MAX_HISTORY - 1;

struct SoakTotals {
    int64_t games = 0, plies = 0, moves = 0, noMoveTurns = 0, fullHistories = 0;
    int64_t kingsLost = 0, deadEnds = 0;
    std::string fault;

    void add(const SoakResult& r) {
        ++games;
        plies += r.plies;
        moves += r.movesPlayed;
        noMoveTurns += r.noMoveTurns;
        fullHistories += r.fullHistories;
        kingsLost += r.kingsLost;
        deadEnds += r.deadEnd ? 1 : 0;
        if (fault.empty() && !r.fault.empty()) {
            fault = "game " + std::to_string(games) + ": " + r.fault;
        }
    }
};

// The diagnostics go to a stream that swallows them, so the thinking output and the
// move-error texts are still formatted on every ply.
class SoakTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_sink = std::fopen("/dev/null", "w");
        ASSERT_NE(m_sink, nullptr);
        m_board.setLogFile(m_sink);
    }
    void TearDown() override {
        m_board.setLogFile(nullptr);
        if (m_sink) std::fclose(m_sink);
    }

    // Games at depth 1 (which walks into captures of its own king) and at depth 2
    // (which avoids them), each with its own tie-break draws.
    SoakTotals playGames(uint32_t gamesPerDepth) {
        SoakTotals totals;
        for (uint32_t depth = 1; depth <= 2; ++depth) {
            for (uint32_t g = 0; g < gamesPerDepth && totals.fault.empty(); ++g) {
                const uint32_t seed = (depth * gamesPerDepth + g) * SEED_STRIDE;
                totals.add(playSoakGame(m_board, {depth, seed, GAME_PLY_BOUND}));
            }
        }
        return totals;
    }

    void expectSound(const SoakTotals& totals) {
        ASSERT_EQ(totals.fault, "");
        EXPECT_EQ(totals.deadEnds, totals.games) << "a game did not end within the bound";
        EXPECT_GT(totals.fullHistories, 0) << "no piece ever filled its history";
        EXPECT_GT(totals.noMoveTurns, 0) << "no side ever had to pass";
        EXPECT_GT(totals.kingsLost, 0) << "no game went on without a king";
        std::printf(
            "soak: %lld games, %lld plies, %lld moves played, %lld turns without a move, "
            "%lld full histories, %lld kings lost\n",
            static_cast<long long>(totals.games), static_cast<long long>(totals.plies),
            static_cast<long long>(totals.moves), static_cast<long long>(totals.noMoveTurns),
            static_cast<long long>(totals.fullHistories), static_cast<long long>(totals.kingsLost));
        RecordProperty("plies", std::to_string(totals.plies));
        RecordProperty("moves", std::to_string(totals.moves));
    }

    Engine m_board;
    FILE* m_sink = nullptr;
};

TEST_F(SoakTest, GamesToTheEndOfTheHistoriesStayConsistent) {
    expectSound(playGames(10));
}

TEST_F(SoakTest, ManyGamesToTheEndOfTheHistoriesStayConsistent) {
    expectSound(playGames(300));
}

// Hand-made positions whose end is known: every move a piece makes fills its history
// one entry further until nothing can move.
struct EndgameCase {
    const char* name;
    std::vector<std::pair<int32_t, const char*>> pieces;
    int64_t expectedMoves;  // -1: whatever the game brings
};

const EndgameCase ENDGAME_CASES[] = {
    // Two kings that may never meet shuffle until both are full.
    {"lone kings", {{piece_id::WHITE_KING, "e1"}, {piece_id::BLACK_KING, "e8"}}, 2 * 245},
    // Black has nothing at all and passes every turn; White still gets its moves.
    {"one side empty", {{piece_id::WHITE_KING, "e1"}}, 245},
    // Black plays on without a king.
    {"kingless side",
     {{piece_id::WHITE_KING, "e1"}, {piece_id::WHITE_ROOK, "a1"}, {piece_id::BLACK_ROOK, "h8"}},
     -1},
};

void PrintTo(const EndgameCase& c, std::ostream* os) {
    *os << c.name;
}

class SoakEndgameTest : public SoakTest, public ::testing::WithParamInterface<EndgameCase> {};

TEST_P(SoakEndgameTest, PlaysUntilNothingCanMove) {
    const EndgameCase& c = GetParam();
    BoardBuilder builder(m_board.position());
    for (const auto& [type, square] : c.pieces)
        builder.put(type, square);

    const SoakResult result = playSoakFromHere(m_board, {2, 1, GAME_PLY_BOUND});
    ASSERT_EQ(result.fault, "");
    EXPECT_TRUE(result.deadEnd);
    if (c.expectedMoves < 0) return;
    EXPECT_EQ(result.movesPlayed, c.expectedMoves);
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        for (const ChessPiece* set :
             {m_board.position().m_whitePieces, m_board.position().m_blackPieces}) {
            if (set[i].m_alive) {
                EXPECT_EQ(set[i].m_nMoves, LAST_HISTORY_ENTRY);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Endgames, SoakEndgameTest, ::testing::ValuesIn(ENDGAME_CASES),
                         [](const ::testing::TestParamInfo<EndgameCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

}  // namespace
