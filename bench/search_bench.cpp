// Times the engine's own move choice: thinkSeeded at several depths from the
// initial position, from middlegames reached by fixed moves and from a position set
// up from a FEN, one table row per search with the moves considered, the wall time
// and the moves per second.
//
//   quorvel_search_bench [--position NAME]... [--depth N]... [--repeat R] [--seed S]
//
// Without --position every position runs, without --depth the depths 4, 5 and 6.
// With --repeat the fastest of R runs is reported.

#include <sys/resource.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/chessboard.h"
#include "board/position_setup.h"
#include "board/status.h"

namespace {

struct BenchPosition {
    const char* name;
    const char* moves;          // played from the initial position, or from the FEN
    const char* fen = nullptr;  // a set-up position; null: the initial position
};

constexpr BenchPosition POSITIONS[] = {
    {"start", ""},
    {"spanish", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8"},
    {"sicilian", "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 b8d7"},
    {"gambit",
     "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 b8d7 a1c1 c7c6 f1d3 d5c4 d3c4"},
    // Set up from a FEN, as a UCI interface sends it: both sides may castle both
    // ways, and pieces stand off their start squares from the first move on.
    {"kiwipete", "", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
};

constexpr int32_t DEFAULT_DEPTHS[] = {4, 5, 6};
constexpr uint32_t DEFAULT_SEED = 20240601u;

struct Options {
    std::vector<const BenchPosition*> positions;
    std::vector<int32_t> depths;
    int32_t repeat = 1;
    uint32_t seed = DEFAULT_SEED;
};

const BenchPosition* findPosition(const char* name) {
    for (const BenchPosition& position : POSITIONS) {
        if (std::strcmp(position.name, name) == 0) return &position;
    }
    return nullptr;
}

void usage() {
    std::fputs(
        "usage: quorvel_search_bench [--position NAME]... [--depth 1..41]... "
        "[--repeat R] [--seed S]\npositions:",
        stderr);
    for (const BenchPosition& position : POSITIONS)
        std::fprintf(stderr, " %s", position.name);
    std::fputs("\n", stderr);
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (std::strcmp(option, "--position") == 0) {
            const BenchPosition* position = findPosition(value);
            if (position == nullptr) return false;
            options.positions.push_back(position);
        } else if (std::strcmp(option, "--depth") == 0) {
            const long depth = std::strtol(value, nullptr, 10);
            if (depth < 1 || depth > static_cast<long>(MAX_DEPTH)) return false;
            options.depths.push_back(static_cast<int32_t>(depth));
        } else if (std::strcmp(option, "--repeat") == 0) {
            options.repeat = static_cast<int32_t>(std::strtol(value, nullptr, 10));
            if (options.repeat < 1) return false;
        } else if (std::strcmp(option, "--seed") == 0) {
            options.seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        } else {
            return false;
        }
    }
    if (options.positions.empty()) {
        for (const BenchPosition& position : POSITIONS)
            options.positions.push_back(&position);
    }
    if (options.depths.empty())
        options.depths.assign(std::begin(DEFAULT_DEPTHS), std::end(DEFAULT_DEPTHS));
    return true;
}

// Sets up the position and plays its moves. Returns the half-moves played (their
// parity names the side to move), or -1.
int32_t setUp(ChessBoard& board, const BenchPosition& position) {
    int32_t plies = 0;
    if (position.fen != nullptr) {
        setup::Position fen;
        if (setup::parseFen(position.fen, fen) != nullptr ||
            setup::applyPosition(fen, board) != nullptr) {
            return -1;
        }
        plies = fen.whiteToMove ? 0 : 1;
    } else {
        board.newGame();
    }
    std::istringstream in(position.moves);
    std::string move;
    while (in >> move) {
        if (board.userMove(move.c_str()) != MOVE_OK) return -1;
        ++plies;
    }
    board.setPly(plies);
    return plies;
}

struct Timing {
    int64_t movesConsidered = 0;
    double seconds = 0;
    char move[8] = {};
};

bool timeSearch(const BenchPosition& position, int32_t depth, uint32_t seed, Timing& timing) {
    ChessBoard board;
    board.setLogFile(nullptr);
    if (setUp(board, position) < 0) return false;
    board.setMaxDepth(depth);
    const auto start = std::chrono::steady_clock::now();
    board.thinkSeeded(seed);
    const auto stop = std::chrono::steady_clock::now();
    timing.movesConsidered = board.m_movesConsidered;
    timing.seconds = std::chrono::duration<double>(stop - start).count();
    std::snprintf(timing.move, sizeof timing.move, "%s",
                  board.isGameOver() ? "-" : board.getMoveText());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        usage();
        return 2;
    }
    std::printf("%-10s %5s %15s %10s %14s %6s\n", "position", "depth", "moves", "seconds",
                "moves/s", "move");
    for (const BenchPosition* position : options.positions) {
        for (const int32_t depth : options.depths) {
            Timing best;
            for (int32_t run = 0; run < options.repeat; ++run) {
                Timing timing;
                if (!timeSearch(*position, depth, options.seed, timing)) {
                    std::fprintf(stderr, "position %s: a move was refused\n", position->name);
                    return 1;
                }
                if (run == 0 || timing.seconds < best.seconds) best = timing;
            }
            std::printf("%-10s %5d %15" PRId64 " %10.4f %14.0f %6s\n", position->name, depth,
                        best.movesConsidered, best.seconds, best.movesConsidered / best.seconds,
                        best.move);
            std::fflush(stdout);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
