// Times the engine's own move choice: thinkSeeded at several depths from the
// initial position, from middlegames reached by fixed moves and from a position set
// up from a FEN, one table row per search with the moves considered, the wall time
// and the moves per second.
//
//   quorvel_search_bench [--position NAME]... [--depth N]... [--repeat R] [--seed S]
//                        [--distinct | --distinct-all]
//   quorvel_search_bench --uci-position NAME
//
// Without --position every position runs, without --depth the depths 4, 5 and 6.
// With --repeat the fastest of R runs is reported. --uci-position prints a position
// as a UCI "position" command names it, for the comparison with Stockfish. The
// threads are the search's default (QUORVEL_THREADS sets them), and so is the
// transposition table's size (QUORVEL_HASH, in MiB; 0 switches it off).
//
// With --distinct each search is followed by its distinct-node bound (distinct_nodes.h),
// ply by ply: the distinct nodes, the moves generated at them, and the moves the
// walk generated there in one more search, with its share of the bound. The deepest
// ply's nodes are counted below each distinct parent; with --distinct-all they are
// told apart too, which takes gigabytes beyond start depth 7. The bound takes
// minutes of its own at start depth 8 or a middlegame at depth 7.

#include <sys/resource.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "distinct_nodes.h"
#include "search/engine.h"
#include "search/search_threads.h"
#include "search/transposition_table.h"
#include "search/walk_census.h"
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
    bool distinct = false;
    bool distinctDeepest = false;
};

void usage() {
    std::fputs(
        "usage: quorvel_search_bench [--position NAME]... [--depth 1..41]... "
        "[--repeat R] [--seed S] [--distinct | --distinct-all]\n       quorvel_search_bench "
        "--uci-position NAME\n"
        "positions:",
        stderr);
    for (const BenchPosition& position : POSITIONS)
        std::fprintf(stderr, " %s", position.name);
    std::fputs("\n", stderr);
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--distinct") == 0 || std::strcmp(option, "--distinct-all") == 0) {
            options.distinct = true;
            options.distinctDeepest = std::strcmp(option, "--distinct-all") == 0;
            continue;
        }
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

double share(uint64_t part, uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// The bound of the search and the walk's counts against it, ply by ply, then summed
// over the plies above the deepest and over all.
bool printBound(const BenchPosition& position, int32_t depth, uint32_t seed, bool deepestToo) {
    Engine board;
    board.setLogFile(nullptr);
    if (setUp(board, position) < 0) return false;
    const uint32_t plies = static_cast<uint32_t>(depth);
    DistinctNodes bound(board.position(), plies, board.searcher().rule() == SearchRule::LEAF,
                        deepestToo);
    const std::vector<PlyCensus> census = bound.count();
    walk_census::start();
    Timing ignored;
    const bool searched = timeSearch(position, depth, seed, defaultSearchThreads(), ignored);
    walk_census::stop();
    if (!searched) return false;
    std::printf("  %4s %15s %15s %15s %8s\n", "ply", "distinct nodes", "moves there",
                "walk's moves", "share");
    uint64_t boundAbove = 0;
    uint64_t walkAbove = 0;
    for (uint32_t ply = 0; ply < plies; ++ply) {
        const uint64_t walk = walk_census::movesAt(ply);
        std::printf("  %4u %15" PRIu64 " %15" PRIu64 " %15" PRIu64 " %8.3f\n", ply,
                    census[ply].distinct, census[ply].moves, walk, share(walk, census[ply].moves));
        if (ply + 1 < plies) {
            boundAbove += census[ply].moves;
            walkAbove += walk;
        }
    }
    const uint64_t boundAll = boundAbove + census[plies - 1].moves;
    const uint64_t walkAll = walkAbove + walk_census::movesAt(plies - 1);
    std::printf("  above the deepest ply: walk / bound %.3f; all plies: %.3f\n",
                share(walkAbove, boundAbove), share(walkAll, boundAll));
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
            if (options.distinct &&
                !printBound(*position, depth, options.seed, options.distinctDeepest))
                return 1;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
