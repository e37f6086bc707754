/*
 * Picks the default thread count from the first source that yields one, and holds the process-wide
 * move threshold that the split search compares its tree estimate with.
 */
#include "search/search_threads.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <thread>

#include "board/decimal_integer.h"
#include "platform/processor_count.h"

namespace {

std::atomic<int64_t> g_minimumMoves{DEFAULT_PARALLEL_MINIMUM_MOVES};

uint32_t capped(uint64_t threads) {
    // Compared in 64 bits before narrowing: 4294967297 gives 256, where casting first would give
    // 1.
    return threads > MAX_SEARCH_THREADS ? MAX_SEARCH_THREADS : static_cast<uint32_t>(threads);
}

}  // namespace

uint32_t defaultSearchThreads() {
    constexpr long long LARGEST = std::numeric_limits<long long>::max();
    long long threads = 0;
    if (const char* text = std::getenv("QUORVEL_THREADS")) {
        // The upper bound is the type's own, so 1000 is accepted and cut to 256, not passed over
        // for the processor count.
        if (parseLineInteger(text, 1, LARGEST, threads))
            return capped(static_cast<uint64_t>(threads));
    }
    if (const uint32_t threads = allowedProcessors()) return capped(threads);
    const uint32_t hardware = std::thread::hardware_concurrency();
    // The standard library returns 0 when it cannot tell the count.
    return hardware == 0 ? 1 : capped(hardware);
}

void setParallelMinimumMoves(int64_t moves) {
    g_minimumMoves.store(moves, std::memory_order_relaxed);
}

int64_t parallelMinimumMoves() {
    return g_minimumMoves.load(std::memory_order_relaxed);
}

std::string threadsRefusedNote(uint32_t started, uint32_t asked) {
    return "only " + std::to_string(started) + " of " + std::to_string(asked) +
           " search threads could be started";
}
