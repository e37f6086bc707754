/*
 * Keeps one relaxed atomic counter per ply, shared by the threads that walk; add counts whether or
 * not the flag is up, so the test for a running census is the caller's.
 */
#include "search/walk_census.h"

#include <atomic>

namespace walk_census {
namespace {
std::atomic<bool> g_running{false};
std::atomic<uint64_t> g_moves[MAX_LINE];
}  // namespace

void start() {
    for (std::atomic<uint64_t>& moves : g_moves)
        moves.store(0, std::memory_order_relaxed);
    g_running.store(true, std::memory_order_relaxed);
}

void stop() {
    g_running.store(false, std::memory_order_relaxed);
}

bool running() {
    return g_running.load(std::memory_order_relaxed);
}

void add(uint32_t ply, uint64_t moves) {
    // A ply of MAX_LINE or more is dropped, as it has no counter.
    if (ply < MAX_LINE) g_moves[ply].fetch_add(moves, std::memory_order_relaxed);
}

uint64_t movesAt(uint32_t ply) {
    return ply < MAX_LINE ? g_moves[ply].load(std::memory_order_relaxed) : 0;
}

}  // namespace walk_census
