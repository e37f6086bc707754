// Random games played through our own move making, with Stockfish as the referee of
// every position's legal moves. Each disagreement must be one of this engine's own
// rule choices: castling that ignores attacks, the serial-based en passant rule and
// queen-only promotion. Anything else fails.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "board/status.h"
#include "interop/biased_choice.h"
#include "interop/rule_referee.h"
#include "interop/stockfish_pipe.h"

namespace {

// Twelve games reach every kind of difference at least once.
constexpr uint32_t GAME_SEEDS[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// An unfinished game stops here; the plies start at 0 with White, so each side makes at most 75
// moves.
constexpr int MAX_PLIES = 150;
// Enough unexplained cases to see a pattern without drowning the log.
constexpr int SHOWN_PER_CLASS = 3;

// One tally serves all seeds, so its numbers are sums over the games. Both arrays are indexed by
// the enum's value and sized by its COUNT entry.
struct Tally {
    int games = 0;
    int positions = 0;
    std::array<int, static_cast<size_t>(Difference::COUNT)> differences{};
    std::array<int, static_cast<size_t>(MoveKind::COUNT)> played{};
    std::map<Difference, std::vector<std::string>> examples;

    // Every difference is counted, but only the first SHOWN_PER_CLASS texts of a kind are kept, so
    // a count of 40 may come with three examples.
    void note(Difference kind, const std::string& example) {
        ++differences[static_cast<size_t>(kind)];
        std::vector<std::string>& shown = examples[kind];
        if (shown.size() < SHOWN_PER_CLASS) shown.push_back(example);
    }
    int count(Difference kind) const { return differences[static_cast<size_t>(kind)]; }
    int count(MoveKind kind) const { return played[static_cast<size_t>(kind)]; }
};

// An empty list gives empty text, so a difference in the initial position reads "after []".
std::string joined(const std::vector<std::string>& moves) {
    std::string text;
    for (const std::string& move : moves)
        text += (text.empty() ? "" : " ") + move;
    return text;
}

std::string example(const std::vector<std::string>& played, const std::string& move,
                    const char* whose) {
    return "after [" + joined(played) + "] " + move + " only in " + whose + " list";
}

// Compares one position's two lists, records every difference and returns the moves
// that both allow.
std::vector<LegalMove> compare(Position& board, bool white, const std::vector<LegalMove>& ours,
                               const std::vector<std::string>& referee,
                               const std::vector<std::string>& played, Tally& tally) {
    // The lists are matched by text alone, so a promotion of ours agrees only with the referee's
    // move that ends in q.
    const std::set<std::string> refereeSet(referee.begin(), referee.end());
    std::set<std::string> ourSet;
    std::vector<LegalMove> common;
    for (const LegalMove& move : ours) {
        ourSet.insert(move.text);
        if (refereeSet.count(move.text)) {
            // Only shared moves can be played on: the referee has to accept the whole game again
            // at the next ply.
            common.push_back(move);
        } else {
            tally.note(explainOursOnly(board, white, move.word), example(played, move.text, "our"));
        }
    }
    // This pass needs ourSet complete, because an underpromotion such as e7e8n is explained by
    // finding e7e8q in it.
    for (const std::string& move : referee) {
        if (!ourSet.count(move)) {
            tally.note(explainRefereeOnly(move, ourSet), example(played, move, "Stockfish's"));
        }
    }
    return common;
}

// Plays one game from the initial position, checking the board and then the move list at every
// ply. The fatal assertions return from this function only, so the caller has to look for a
// failure itself.
void playRefereedGame(StockfishPipe& referee, uint32_t seed, Tally& tally) {
    Position board;
    board.newGame();
    std::mt19937 random(seed);
    std::vector<std::string> played;
    ++tally.games;
    for (int ply = 0; ply < MAX_PLIES; ++ply) {
        const bool white = ply % 2 == 0;
        // The full move list is sent each time, and it must go out before the two questions below,
        // which concern the current position.
        referee.setPosition(played);
        const std::optional<std::string> refereeBoard = referee.placementAndSide();
        const std::optional<std::vector<std::string>> refereeMoves = referee.legalMoves();
        ASSERT_TRUE(refereeBoard && refereeMoves) << "Stockfish stopped answering";
        // The boards are compared before the moves, so a mistake in making a move shows up as such
        // and not as a string of move differences.
        ASSERT_EQ(placementAndSide(board, white), *refereeBoard)
            << "the boards differ after [" << joined(played) << "]";

        ++tally.positions;
        const std::vector<LegalMove> ours = quorvelLegalMoves(board, white);
        const std::vector<LegalMove> common =
            compare(board, white, ours, *refereeMoves, played, tally);
        if (common.empty()) return;  // mate or stalemate by both rule books

        const LegalMove& chosen = chooseBiased(board, common, random);
        // The kind is read before userMove changes the board, since it describes the move from the
        // position it is played in.
        ++tally.played[static_cast<size_t>(moveKindOf(board, chosen.word))];
        ASSERT_EQ(board.userMove(chosen.text.c_str()), MOVE_OK)
            << chosen.text << " after [" << joined(played) << "]";
        // Added only once our side has accepted the move, which keeps the referee's next position
        // in step with our board.
        played.push_back(chosen.text);
    }
}

std::string report(const Tally& tally) {
    std::ostringstream text;
    text << "referee: " << tally.games << " games, " << tally.positions
         << " positions compared with Stockfish\n";
    for (int k = 0; k < static_cast<int>(Difference::COUNT); ++k) {
        const Difference kind = static_cast<Difference>(k);
        text << "  differences, " << differenceName(kind) << ": " << tally.count(kind) << "\n";
        const auto shown = tally.examples.find(kind);
        // A kind that never occurred has no entry in the map, though its zero count is still
        // printed.
        if (shown == tally.examples.end()) continue;
        for (const std::string& line : shown->second)
            text << "      e.g. " << line << "\n";
    }
    for (int k = 0; k < static_cast<int>(MoveKind::COUNT); ++k) {
        const MoveKind kind = static_cast<MoveKind>(k);
        text << "  played, " << moveKindName(kind) << ": " << tally.count(kind) << "\n";
    }
    return text.str();
}

TEST(StockfishReferee, RandomGamesDifferOnlyByTheEnginesOwnRules) {
    const std::string path = StockfishPipe::locate();
    if (path.empty()) {
        GTEST_SKIP() << "stockfish is not installed (Debian package stockfish); "
                        "the rule comparison needs it as referee";
    }
    // One process referees all the games; none leaks into the next, as each position is given from
    // the initial one.
    StockfishPipe referee(path);
    ASSERT_TRUE(referee.ready()) << path << " did not answer uci";

    Tally tally;
    for (const uint32_t seed : GAME_SEEDS) {
        playRefereedGame(referee, seed, tally);
        // Without this stop, the remaining seeds would go on asking a referee that may no longer
        // answer.
        if (HasFatalFailure()) break;
    }
    // Printed before the expectations and also after a game that broke off, so the log shows how
    // far the run got.
    std::cout << report(tally);
    RecordProperty("positions", tally.positions);

    EXPECT_EQ(tally.count(Difference::UNEXPLAINED), 0) << report(tally);
    // The seeds are fixed; these say the games still reach the special rules.
    EXPECT_GT(tally.count(MoveKind::PROMOTION), 0);
    EXPECT_GT(tally.count(MoveKind::CASTLING), 0);
    EXPECT_GT(tally.count(MoveKind::EN_PASSANT), 0);
}

}  // namespace
