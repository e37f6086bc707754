// The scores UCI shows: the leaf rule's material and mates by default, the material
// at the end of the shown line under Classic Search, and "go mate N".

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "uci_session.h"

namespace {

using UciScore = UciSessionTest;

// One "info depth" line: its depth, its score words and the first move of its line.
struct DepthReport {
    uint32_t depth;
    std::string score;
    std::string move;
};

// The word after `key` in the words of one line, or empty.
std::string wordAfter(const std::vector<std::string>& words, const std::string& key) {
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == key) return words[i + 1];
    }
    return "";
}

// The lines "info depth D seldepth S multipv 1 score cp|mate N ... pv M ...".
std::vector<DepthReport> reportsOf(const std::string& output) {
    std::vector<DepthReport> reports;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words.size() < 4 || words[0] != "info" || words[1] != "depth" ||
            words[3] != "seldepth" || wordAfter(words, "multipv") != "1") {
            continue;
        }
        const std::string kind = wordAfter(words, "score");
        if (kind != "cp" && kind != "mate") continue;
        reports.push_back({static_cast<uint32_t>(std::stoul(words[2])),
                           kind + " " + wordAfter(words, kind), wordAfter(words, "pv")});
    }
    return reports;
}

constexpr const char* BACK_RANK = "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\n";

// Depth 3 is the first to see every reply lose the king; from then on the mate
// stays the move and the score.
TEST_F(UciScore, TheBackRankMateIsPlayedFromDepthThree) {
    send(BACK_RANK);
    const std::string output = send("go depth 5\n");
    const std::vector<DepthReport> reports = reportsOf(output);
    ASSERT_EQ(reports.size(), 5u) << output;
    for (const DepthReport& report : reports) {
        SCOPED_TRACE("depth " + std::to_string(report.depth));
        if (report.depth < 3) {
            EXPECT_EQ(report.score, "cp 500");
        } else {
            EXPECT_EQ(report.score, "mate 1");
            EXPECT_EQ(report.move, "a1a8");
        }
    }
    EXPECT_NE(output.find("\nbestmove a1a8\n"), std::string::npos) << output;
}

struct MateCase {
    const char* position;
    const char* go;
    const char* score;
    const char* bestMove;  // empty when several moves mate as fast
};

TEST_F(UciScore, GoMateFindsTheMate) {
    const MateCase cases[] = {
        {BACK_RANK, "go mate 1\n", "mate 1", "a1a8"},
        {"position fen 7k/8/8/8/8/7r/6r1/K7 b - - 0 1\n", "go mate 1\n", "mate 1", "h3h1"},
        {"position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1\n", "go mate 2\n", "mate 2", ""},
        {"position fen 8/k7/8/2K5/8/8/8/7R w - - 0 1\n", "go mate 3\n", "mate 3", "c5c6"},
        // The mated side's score counts its moves to the mate, negative.
        {"position fen 7k/8/8/8/8/7r/6r1/K7 w - - 0 1\n", "go depth 4\n", "mate -1", "a1b1"},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(std::string(c.position) + c.go);
        send(c.position);
        const std::string output = send(c.go);
        const std::vector<DepthReport> reports = reportsOf(output);
        ASSERT_FALSE(reports.empty()) << output;
        EXPECT_EQ(reports.back().score, c.score) << output;
        if (c.bestMove[0] != '\0') {
            EXPECT_NE(output.find(std::string("bestmove ") + c.bestMove), std::string::npos)
                << output;
        }
    }
}

// Where material stays as it is, the score stays with it at every depth, under
// both rules: the line sum shows the material at its line's end.
TEST_F(UciScore, NoScoreGrowsWithDepth) {
    for (const char* classic : {"false", "true"}) {
        SCOPED_TRACE(std::string("Classic Search ") + classic);
        send(std::string("setoption name Classic Search value ") + classic + "\n");
        send("position fen 4k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1\n");
        for (const DepthReport& report : reportsOf(send("go depth 4\n"))) {
            EXPECT_EQ(report.score, "cp 500") << "depth " << report.depth;
        }
    }
}

// The start position is level: no depth shows more than a pawn's horizon.
TEST_F(UciScore, TheStartPositionStaysNearLevel) {
    send("position startpos\n");
    const std::vector<DepthReport> reports = reportsOf(send("go depth 4\n"));
    ASSERT_EQ(reports.size(), 4u);
    for (const DepthReport& report : reports) {
        ASSERT_EQ(report.score.rfind("cp ", 0), 0u) << report.score;
        EXPECT_LE(std::abs(std::stoi(report.score.substr(3))), 100) << "depth " << report.depth;
    }
}

}  // namespace
