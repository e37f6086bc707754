/*
 * Deepens the search on g_board one depth at a time and answers with the last move it kept. Each
 * round sets the depth, calls chooseMove, adds the counts and times to Deepening and reports the
 * lines. Those figures then predict the cost of the next depth, and this loop weighs nodes and
 * time only between depths.
 */
#include "frontend/uci_search.h"

#include <chrono>

#include "frontend/globals.h"
#include "frontend/ply_count.h"
#include "frontend/uci_info.h"
#include "frontend/uci_time_budget.h"
#include "search/full_rules.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The tie-break draws are seeded as think seeds them.
uint32_t searchSeed() {
    return ChessBoard::tieBreakSeed();
}

bool hasLegalMove(bool white) {
    LegalMoves legal;
    listLegalMoves(g_board, white, legal);
    return legal.count > 0;
}

// A depth given with go replaces the option, whether it is smaller or larger.
uint32_t deepestDepth(const UciOptions& options, const GoRequest& request) {
    return request.depth != 0 ? request.depth : options.depth;
}

// How the deepening has gone so far.
struct Deepening {
    MoveWord best = 0;
    bool found = false;
    int64_t moves = 0;          // considered in this go
    int64_t lastMoves = 0;      // considered by the last completed depth
    int64_t previousMoves = 0;  // and by the one before it
    double lastSeconds = 0;
};

// Whether the deepening goes on after a completed depth.
bool goesDeeper(const Deepening& state, const GoRequest& request, const TimeBudget& budget,
                Clock::time_point start) {
    // The total can pass the limit: with nodes 500 and totals of 20, 420 and 9000, the third depth
    // still runs and the fourth does not.
    if (request.nodes != GoRequest::NO_LIMIT && state.moves >= request.nodes) return false;
    // After 400 and then 12000 moves the growth is 30, so a depth of 0.5 s predicts 15 s; with 600
    // ms elapsed, the soft budget must be at least 15600 ms. After depth 1 there is no earlier
    // count and a typical factor is used.
    const double predicted =
        predictNextDepth(state.lastSeconds, state.lastMoves, state.previousMoves);
    return fitsBudget(budget, millisecondsSince(start), predicted);
}

}  // namespace

void runUciSearch(int32_t ply, const UciOptions& options, const GoRequest& request) {
    const Clock::time_point start = Clock::now();
    const bool white = whiteToMoveAt(ply);
    g_board.setPly(ply);
    Deepening state;
    if (!hasLegalMove(white)) {
        // The interface waits for an answer to every go, so one is sent even without a move.
        sendBestMove(0, false);
        return;
    }
    const TimeBudget budget = budgetFor(request, white);
    const uint32_t deepest = deepestDepth(options, request);
    for (uint32_t depth = 1; depth <= deepest; ++depth) {
        const Clock::time_point depthStart = Clock::now();
        g_board.setMaxDepth(static_cast<int32_t>(depth));
        const MoveWord move = g_board.chooseMove(searchSeed());
        state.moves += g_board.m_movesConsidered;
        // Leaves before `move` is stored, so the answer stays that of the previous depth, or 0000
        // if there was none.
        if (g_board.isGameOver()) break;
        state.best = move;
        state.found = true;
        // The old count must be moved over before it is overwritten, or the growth would always
        // come out as 1.
        state.previousMoves = state.lastMoves;
        state.lastMoves = g_board.m_movesConsidered;
        // Covers this depth alone and is taken before the report, so writing output does not
        // inflate the prediction.
        state.lastSeconds = secondsSince(depthStart);
        sendDepthInfo(g_board, move, depth, options.multiPv, state.moves, millisecondsSince(start));
        if (g_board.m_log != nullptr) g_board.writeThinking();
        if (!goesDeeper(state, request, budget, start)) break;
    }
    sendBestMove(state.best, state.found);
}
