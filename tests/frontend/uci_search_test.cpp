// "go" through the UCI handler: the deepening, its reports and limits, and the
// refusals of a malformed request. The searches are shallow and chosen so that no
// tie-break draw decides what is shown.

#include <string>

#include "board/chesspiece.h"
#include "robustness/board_consistency.h"
#include "uci_session.h"

namespace {

// 1. e4 d5: at depth 1 and 2 the capture e4d5 is the one best move by the engine's
// own rule, whose line shows the material at its end. (The leaf rule values many
// moves alike at depth 2 and lets the draws choose.)
constexpr const char* OPENING = "position startpos moves e2e4 d7d5\n";
// The nodes are the work so far: depth 2 adds the 31 root moves, Black's replies
// listed once on the board and those of the pieces a root move touches listed again,
// 98 in all, where the whole tree has 923 moves.
constexpr const char* DEPTH_1 =
    "info depth 1 seldepth 1 multipv 1 score cp 100 nodes 31 nps X time T pv e4d5\n"
    "info string moves considered 31\n";
constexpr const char* DEPTH_2 =
    "info depth 2 seldepth 2 multipv 1 score cp 0 nodes 129 nps X time T pv e4d5 d8d5\n"
    "info string moves considered 923\n";

class UciGo : public UciSessionTest {
  protected:
    void sendOpening() {
        send("setoption name Classic Search value true\n");
        send(OPENING);
    }
};

TEST_F(UciGo, DepthDeepensToExactlyThatDepth) {
    sendOpening();
    const consistency::Snapshot before(engine.position());
    EXPECT_EQ(sendTimed("go depth 2\n"), std::string(DEPTH_1) + DEPTH_2 + "bestmove e4d5\n");
    EXPECT_TRUE(consistency::Snapshot(engine.position()) == before) << "the search made its move";
}

TEST_F(UciGo, MultiPvShowsTheBestLinesInOrder) {
    sendOpening();
    send("setoption name MultiPV value 3\n");
    EXPECT_EQ(sendTimed("go depth 1\n"),
              "info depth 1 seldepth 1 multipv 1 score cp 100 nodes 31 nps X time T pv e4d5\n"
              "info depth 1 seldepth 1 multipv 2 score cp 0 nodes 31 nps X time T pv f1e2\n"
              "info depth 1 seldepth 1 multipv 3 score cp 0 nodes 31 nps X time T pv e1e2\n"
              "info string moves considered 31\n"
              "bestmove e4d5\n");
}

TEST_F(UciGo, ScoresAreFromTheSideToMove) {
    // 1. e4 d5 2. a3: Black wins the pawn back with d5e4.
    send("position startpos moves e2e4 d7d5 a2a3\n");
    EXPECT_EQ(sendTimed("go depth 1\n"),
              "info depth 1 seldepth 1 multipv 1 score cp 100 nodes 29 nps X time T pv d5e4\n"
              "info string moves considered 29\n"
              "bestmove d5e4\n");
}

TEST_F(UciGo, NodesStopsAfterTheFirstDepthThatReachesThem) {
    sendOpening();
    EXPECT_EQ(sendTimed("go nodes 31\n"), std::string(DEPTH_1) + "bestmove e4d5\n");
    EXPECT_EQ(sendTimed("go nodes 32\n"), std::string(DEPTH_1) + DEPTH_2 + "bestmove e4d5\n");
}

TEST_F(UciGo, NoTimeLeftStillPlaysTheFirstDepth) {
    sendOpening();
    for (const char* line : {"go movetime 0\n", "go movetime 1\n", "go wtime 0 btime 0\n",
                             "go wtime -500 btime 1000 winc 0\n"}) {
        EXPECT_EQ(sendTimed(line), std::string(DEPTH_1) + "bestmove e4d5\n") << line;
    }
}

TEST_F(UciGo, TheDepthOptionCapsAClockedSearch) {
    sendOpening();
    send("setoption name Depth value 2\n");
    EXPECT_EQ(sendTimed("go wtime 600000 btime 600000 movestogo 1\n"),
              std::string(DEPTH_1) + DEPTH_2 + "bestmove e4d5\n");
    // An explicit depth is played as asked.
    send("setoption name Depth value 1\n");
    EXPECT_EQ(sendTimed("go depth 2\n"), std::string(DEPTH_1) + DEPTH_2 + "bestmove e4d5\n");
}

TEST_F(UciGo, NoLegalMoveAnswersTheNullMove) {
    // Fool's mate: White is mated.
    send("position startpos moves f2f3 e7e5 g2g4 d8h4\n");
    EXPECT_EQ(send("go depth 3\n"), "bestmove 0000\n");
}

TEST_F(UciGo, SearchMovesRestrictTheRootMoves) {
    sendOpening();
    send("setoption name MultiPV value 3\n");
    // Only the listed moves are shown and played, the capture among them first.
    EXPECT_EQ(sendTimed("go depth 1 searchmoves a2a3 e4d5\n"),
              "info depth 1 seldepth 1 multipv 1 score cp 100 nodes 31 nps X time T pv e4d5\n"
              "info depth 1 seldepth 1 multipv 2 score cp 0 nodes 31 nps X time T pv a2a3\n"
              "info string moves considered 31\n"
              "bestmove e4d5\n");
    // The list ends at the next word of go, as some clients send it first.
    EXPECT_EQ(sendTimed("go searchmoves a2a3 depth 2\n"),
              "info depth 1 seldepth 1 multipv 1 score cp 0 nodes 31 nps X time T pv a2a3\n"
              "info string moves considered 31\n"
              "info depth 2 seldepth 2 multipv 1 score cp -100 nodes 129 nps X time T pv a2a3 "
              "d5e4\n"
              "info string moves considered 923\n"
              "bestmove a2a3\n");
    // The restriction lasts for its go only.
    EXPECT_EQ(sendTimed("go depth 1\n"),
              "info depth 1 seldepth 1 multipv 1 score cp 100 nodes 31 nps X time T pv e4d5\n"
              "info depth 1 seldepth 1 multipv 2 score cp 0 nodes 31 nps X time T pv f1e2\n"
              "info depth 1 seldepth 1 multipv 3 score cp 0 nodes 31 nps X time T pv e1e2\n"
              "info string moves considered 31\n"
              "bestmove e4d5\n");
}

TEST_F(UciGo, InfiniteWithoutAnInterfaceToStopItEndsAtTheDepthOption) {
    sendOpening();
    send("setoption name Depth value 2\n");
    for (const char* line : {"go infinite\n", "go ponder\n", "go ponder wtime 1000 btime 1000\n"}) {
        EXPECT_EQ(sendTimed(line), std::string(DEPTH_1) + DEPTH_2 + "bestmove e4d5\n") << line;
    }
}

TEST_F(UciGo, PerftCountsByTheFullRules) {
    // Four promotion pieces; the king may not step next to the other; stalemates
    // count no replies.
    send("position fen 8/P7/8/8/8/8/8/k1K5 w - - 0 1\n");
    const consistency::Snapshot before(engine.position());
    EXPECT_EQ(send("go perft 2\n"),
              "c1d1: 3\nc1c2: 1\nc1d2: 3\na7a8q: 0\na7a8n: 1\na7a8b: 1\na7a8r: 0\n"
              "Nodes searched: 9\n");
    EXPECT_TRUE(consistency::Snapshot(engine.position()) == before);
    EXPECT_EQ(send("go perft 1 searchmoves a7a8n c1d1\n"),
              "c1d1: 1\na7a8n: 1\nNodes searched: 2\n");
    send("position startpos\n");
    const std::string counted = send("go perft 3\n");
    EXPECT_EQ(counted.substr(counted.find("Nodes")), "Nodes searched: 8902\n");
}

TEST_F(UciGo, APieceWhoseHistoryIsFullHasNoMoves) {
    // The king's knights hop out and back until their histories are full, and end
    // on f3 and f6.
    std::string line = "position startpos moves";
    for (int trip = 0; trip < (MAX_HISTORY - 2) / 2; ++trip)
        line += " g1f3 g8f6 f3g1 f6g8";
    EXPECT_EQ(send(line + " g1f3 g8f6\n"), "");
    // Neither the count nor a restriction offers a frozen knight's moves. Each side
    // has seven pawns with two steps each, the other knight's two and the rook's
    // step to g1, at the root and at the last ply alike.
    const std::string counted = send("go perft 2\n");
    EXPECT_EQ(counted.find("f3e5"), std::string::npos) << counted;
    EXPECT_EQ(counted.substr(counted.find("Nodes")), "Nodes searched: 289\n");
    // Left out of the restriction, which is then empty: every other move counts.
    const std::string searched = send("go depth 2 searchmoves f3e5\n");
    EXPECT_EQ(searched.rfind("info string go searchmoves leaves out illegal move: f3e5\n", 0), 0u)
        << searched;
    EXPECT_EQ(searched.find("bestmove f3e5"), std::string::npos) << searched;
    EXPECT_EQ(searched.find("bestmove "), searched.rfind("\n", searched.size() - 2) + 1)
        << searched;
}

// The depths reported, in their order: one line each with MultiPV 1.
std::string depthsOf(const std::string& output) {
    std::string depths;
    const std::string head = "info depth ";
    for (std::size_t at = output.find(head); at != std::string::npos;
         at = output.find(head, at + 1)) {
        const std::size_t from = at + head.size();
        depths += (depths.empty() ? "" : " ") + output.substr(from, output.find(' ', from) - from);
    }
    return depths;
}

// Every go is answered with a best move: what cannot be read is left out with one
// note, a depth beyond the engine's is clamped, and the rest of the command counts.
// The Depth option ends the searches without a depth of their own at depth 1.
TEST_F(UciGo, UnreadableWordsAreLeftOutAndTheRestCounts) {
    sendOpening();
    send("setoption name Depth value 1\n");
    const std::string searched = std::string(DEPTH_1) + "bestmove e4d5\n";
    const std::string toDepth2 = std::string(DEPTH_1) + DEPTH_2 + "bestmove e4d5\n";
    const std::string clampedTo1 =
        "info string depth 0 is outside the depths 1 to 41: depth 1 is searched\n";
    // A time it cannot read still limits the search.
    const std::string shortClock =
        "info string go has a time it cannot read: it plays as on a clock of 1000 ms\n";
    const std::pair<const char*, std::string> cases[] = {
        {"go depth 0\n", clampedTo1 + searched},
        {"go depth -7\n",
         "info string depth -7 is outside the depths 1 to 41: depth 1 is searched\n" + searched},
        // Depth 41 would take for ever; the node limit ends it after depth 1.
        {"go depth 42 nodes 1\n",
         "info string depth 42 is outside the depths 1 to 41: depth 41 is searched\n" + searched},
        {"go nodes 1 depth 99999999999999999999\n",
         "info string depth 99999999999999999999 is outside the depths 1 to 41: depth 41 is "
         "searched\n" +
             searched},
        {"go depth\n", "info string go depth needs a number in its range\n" + searched},
        {"go depth two depth 2\n", "info string go depth needs a number in its range\n" + toDepth2},
        {"go depth movetime 60000\n",
         "info string go depth needs a number in its range\n" + searched},
        {"go movetime -1\n",
         "info string go movetime needs a number in its range\n" + shortClock + searched},
        {"go nodes 1e6\n", "info string go nodes needs a number in its range\n" + searched},
        {"go wtime 100000 btime\n",
         "info string go btime needs a number in its range\n" + searched},
        {"go movestogo 99999999999999999999\n",
         "info string go movestogo needs a number in its range\n" + shortClock + searched},
        {"go searchmoves\n", searched},
        {"go infinite searchmoves\n", searched},
        {"go searchmoves e2e4\n",
         "info string go searchmoves leaves out illegal move: e2e4\n" + searched},
        {"go searchmoves e4d5 e2e4 depth\n",
         "info string go searchmoves leaves out illegal move: e2e4\n"
         "info string go depth needs a number in its range\n" +
             searched},
        {"go fast depth 2\n", "info string unknown word in go: fast\n" + toDepth2},
        {"go depth 2 fast slow\n",
         "info string unknown word in go: fast\ninfo string unknown word in go: slow\n" + toDepth2},
        {"go mate 0\n", "info string go mate needs a number in its range\n" + searched},
        {"go mate one\n", "info string go mate needs a number in its range\n" + searched},
        // A count owes no best move: its depth is not clamped, the request is refused.
        {"go perft 0\n", "info string go perft needs a number in its range\n"},
        {"go perft 42\n", "info string go perft needs a number in its range\n"},
        {"go perft\n", "info string go perft needs a number in its range\n"},
    };
    for (const auto& [line, expected] : cases) {
        const consistency::Snapshot before(engine.position());
        EXPECT_EQ(sendTimed(line), expected) << line;
        EXPECT_TRUE(consistency::Snapshot(engine.position()) == before) << line;
    }
}

// A mate in N moves is seen at 2N + 1 plies: the mated side's every move must be met
// by the capture of its king. The smaller of depth and mate holds.
TEST_F(UciGo, MateSearchesTheDepthTheMateNeeds) {
    send("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\n");
    const std::pair<const char*, const char*> cases[] = {
        {"go mate 1\n", "1 2 3"},
        {"go mate 2 depth 4\n", "1 2 3 4"},
        {"go depth 2 mate 1\n", "1 2"},
    };
    for (const auto& [line, depths] : cases) {
        const std::string output = send(line);
        EXPECT_EQ(depthsOf(output), depths) << output;
        EXPECT_EQ(output.find("bestmove "), output.rfind("\n", output.size() - 2) + 1) << output;
    }
    sendOpening();
    EXPECT_EQ(sendTimed("go mate 21 nodes 1\n"),
              "info string mate 21 is outside the depths 1 to 41: depth 41 is searched\n" +
                  std::string(DEPTH_1) + "bestmove e4d5\n");
}

}  // namespace
