// Times the engine's own move choice: thinkSeeded at several depths from the
// initial position, from middlegames reached by fixed moves and from a position set
// up from a FEN, one table row per search with the moves considered, the wall time
// and the moves per second.
//
//   quorvel_search_bench [--position NAME]... [--depth N]... [--repeat R] [--seed S]
//   quorvel_search_bench --uci-position NAME
//
// Without --position every position runs, without --depth the depths 4, 5 and 6.
// With --repeat the fastest of R runs is reported. --uci-position prints a position
// as a UCI "position" command names it, for the comparison with Stockfish. The
// threads are the search's default (QUORVEL_THREADS sets them), and so is the
// transposition table's size (QUORVEL_HASH, in MiB; 0 switches it off).

#include <sys/resource.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search/engine.h"
#include "search/search_threads.h"
#include "search/transposition_table.h"
#include "timed_search.h"

namespace {

constexpr int32_t DEFAULT_DEPTHS[] = {4, 5, 6};
constexpr uint32_t DEFAULT_SEED = 20240601u;

struct Options {
    std::vector<const BenchPosition*> positions;
    std::vector<int32_t> depths;
    int32_t repeat = 1;
    uint32_t seed = DEFAULT_SEED;
    const BenchPosition* printMoves = nullptr;
};

void usage() {
    std::fputs(
        "usage: quorvel_search_bench [--position NAME]... [--depth 1..41]... "
        "[--repeat R] [--seed S]\n       quorvel_search_bench --uci-position NAME\npositions:",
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
        if (std::strcmp(option, "--uci-position") == 0) {
            const BenchPosition* position = findPosition(value);
            if (position == nullptr) return false;
            options.printMoves = position;
        } else if (std::strcmp(option, "--position") == 0) {
            const BenchPosition* position = findPosition(value);
            if (position == nullptr) return false;
            options.positions.push_back(position);
        } else if (std::strcmp(option, "--depth") == 0) {
            long depth = 0;
            if (!readBenchNumber(value, 1, MAX_DEPTH, depth)) return false;
            options.depths.push_back(static_cast<int32_t>(depth));
        } else if (std::strcmp(option, "--repeat") == 0) {
            long repeat = 0;
            if (!readBenchNumber(value, 1, INT32_MAX, repeat)) return false;
            options.repeat = static_cast<int32_t>(repeat);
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

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        usage();
        return 2;
    }
    if (options.printMoves != nullptr) {
        const BenchPosition& position = *options.printMoves;
        const bool moves = position.moves[0] != '\0';
        std::printf("%s%s%s%s\n", position.fen ? "fen " : "startpos",
                    position.fen ? position.fen : "", moves ? " moves " : "", position.moves);
        return 0;
    }
    std::printf("%-10s %5s %15s %10s %14s %6s\n", "position", "depth", "moves", "seconds",
                "moves/s", "move");
    for (const BenchPosition* position : options.positions) {
        for (const int32_t depth : options.depths) {
            Timing best;
            if (!timeBestOf(options.repeat, *position, depth, options.seed, defaultSearchThreads(),
                            best)) {
                std::fprintf(stderr, "position %s: a move was refused\n", position->name);
                return 1;
            }
            std::printf("%-10s %5d %15s %10.4f %14.0f %6s\n", position->name, depth,
                        best.movesConsidered.decimal().text, best.seconds,
                        best.movesConsidered.approximate() / best.seconds, best.move);
            std::fflush(stdout);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
