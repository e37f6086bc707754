// The search on 1, 2, 4 and 8 threads and on all of them: for each position and
// depth the wall time of thinkSeeded, the speed-up over one thread and the
// efficiency (speed-up per thread), all measured in one run.
//
//   quorvel_thread_sweep [--case NAME:DEPTH]... [--threads N]... [--repeat R]
//
// Without --case: the initial position at depths 6 and 7 and the four middlegames
// at depth 6. Without --threads: 1, 2, 4, 8 and the default (every thread the
// process may run on). With --repeat the fastest of R runs counts. Every thread
// count must find the move and the count of one thread; a difference fails the run.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search/search_threads.h"
#include "timed_search.h"

namespace {

struct SweepCase {
    const BenchPosition* position;
    int32_t depth;
};

struct Options {
    std::vector<SweepCase> cases;
    std::vector<uint32_t> threads;
    int32_t repeat = 1;
};

constexpr uint32_t SEED = 20240601u;
constexpr uint32_t DEFAULT_SWEEP[] = {1, 2, 4, 8};

bool parseCase(const char* text, SweepCase& sweepCase) {
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) return false;
    char name[32] = {};
    const size_t length = static_cast<size_t>(colon - text);
    if (length >= sizeof name) return false;
    std::memcpy(name, text, length);
    sweepCase.position = findPosition(name);
    long depth = 0;
    if (!readBenchNumber(colon + 1, 1, MAX_DEPTH, depth)) return false;
    sweepCase.depth = static_cast<int32_t>(depth);
    return sweepCase.position != nullptr;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* option = argv[i];
        const char* value = argv[i + 1];
        if (std::strcmp(option, "--case") == 0) {
            SweepCase sweepCase{};
            if (!parseCase(value, sweepCase)) return false;
            options.cases.push_back(sweepCase);
        } else if (std::strcmp(option, "--threads") == 0) {
            long threads = 0;
            if (!readBenchNumber(value, 1, MAX_SEARCH_THREADS, threads)) return false;
            options.threads.push_back(static_cast<uint32_t>(threads));
        } else if (std::strcmp(option, "--repeat") == 0) {
            long repeat = 0;
            if (!readBenchNumber(value, 1, INT32_MAX, repeat)) return false;
            options.repeat = static_cast<int32_t>(repeat);
        } else {
            return false;
        }
    }
    if (argc % 2 == 0) return false;
    if (options.cases.empty()) {
        options.cases = {{findPosition("start"), 6}, {findPosition("start"), 7}};
        for (const char* name : {"spanish", "italian", "gambit", "sicilian"})
            options.cases.push_back({findPosition(name), 6});
    }
    if (options.threads.empty()) {
        options.threads.assign(std::begin(DEFAULT_SWEEP), std::end(DEFAULT_SWEEP));
        options.threads.push_back(defaultSearchThreads());
    }
    // One thread first: the others are measured against it.
    options.threads.push_back(1);
    std::sort(options.threads.begin(), options.threads.end());
    options.threads.erase(std::unique(options.threads.begin(), options.threads.end()),
                          options.threads.end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(
            "usage: quorvel_thread_sweep [--case NAME:DEPTH]... [--threads N]... "
            "[--repeat R]\n",
            stderr);
        return 2;
    }
    std::printf("%-10s %5s %7s %10s %8s %10s %15s %6s\n", "position", "depth", "threads", "seconds",
                "speed-up", "efficiency", "moves", "move");
    for (const SweepCase& sweepCase : options.cases) {
        Timing single;
        for (const uint32_t threads : options.threads) {
            Timing best;
            if (!timeBestOf(options.repeat, *sweepCase.position, sweepCase.depth, SEED, threads,
                            best)) {
                std::fprintf(stderr, "position %s: a move was refused\n", sweepCase.position->name);
                return 1;
            }
            if (threads == 1) single = best;
            const double speedUp = single.seconds / best.seconds;
            std::printf("%-10s %5d %7u %10.4f %8.2f %10.2f %15s %6s\n", sweepCase.position->name,
                        sweepCase.depth, threads, best.seconds, speedUp, speedUp / threads,
                        best.movesConsidered.decimal().text, best.move);
            std::fflush(stdout);
            if (best.movesConsidered != single.movesConsidered ||
                std::strcmp(best.move, single.move) != 0) {
                std::fprintf(stderr, "%u threads differ from one\n", threads);
                return 1;
            }
        }
    }
    return 0;
}
