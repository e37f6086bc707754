#include "frontend/uci/search.h"

#include <chrono>
#include <string>

#include "frontend/globals.h"
#include "frontend/ply_count.h"
#include "frontend/protocol_output.h"
#include "frontend/uci/go.h"
#include "frontend/uci/output.h"
#include "frontend/uci/search_control.h"
#include "rules/full_rules.h"
#include "rules/perft.h"

namespace {

int64_t millisecondsSince(SearchClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SearchClock::now() - start)
        .count();
}

double secondsSince(SearchClock::time_point start) {
    return std::chrono::duration<double>(SearchClock::now() - start).count();
}

// The tie-break draws are seeded as think seeds them.
uint32_t searchSeed() {
    return ChessBoard::tieBreakSeed();
}

bool hasAllowedMove(bool white) {
    LegalMoves legal;
    listLegalMoves(g_board, white, legal);
    for (int32_t i = 0; i < legal.count; ++i) {
        if (g_board.m_rootRestriction.allows(legal.moves[i])) return true;
    }
    return false;
}

// The root moves the request allows, on the board for the time of the search.
class RestrictedRoot {
  public:
    explicit RestrictedRoot(const GoRequest& request) {
        g_board.m_rootRestriction.clear();
        for (const MoveWord move : request.searchMoves)
            g_board.m_rootRestriction.add(move);
    }
    ~RestrictedRoot() {
        g_board.m_rootRestriction.clear();
        g_board.setStopFlag(nullptr);
    }
    RestrictedRoot(const RestrictedRoot&) = delete;
    RestrictedRoot& operator=(const RestrictedRoot&) = delete;
};

// How the deepening has gone so far.
struct Deepening {
    MoveWord best = 0;
    bool found = false;
    uint64_t work = 0;  // done in this go by the completed depths: UCI's nodes
    // The exhaustive counts of the last completed depth and of the one before it.
    MoveCount lastMoves;
    MoveCount previousMoves;
    double lastSeconds = 0;
    double previousSeconds = 0;
};

// Whether the deepening goes on after a completed depth. A fixed time is the
// interface's to spend: the next depth starts while any of it is left, and the
// deadline cuts it short, the last completed depth answering. A clock keeps its
// time for the moves to come: a depth starts only when it is predicted to fit.
bool goesDeeper(const Deepening& state, const GoRequest& request, const TimeBudget& budget,
                const SearchControl& control) {
    if (request.nodes != GoRequest::NO_LIMIT &&
        state.work >= static_cast<uint64_t>(request.nodes)) {
        return false;
    }
    if (request.infinite || control.pondering()) return true;
    const int64_t elapsedMs = millisecondsSince(control.budgetStart());
    if (request.moveTime != GoRequest::NO_LIMIT) return elapsedMs < budget.hard;
    const double predicted =
        predictNextDepth(state.lastSeconds, state.previousSeconds, state.lastMoves.approximate(),
                         state.previousMoves.approximate());
    return fitsBudget(budget, elapsedMs, predicted);
}

void reportDepth(const Deepening& state, uint32_t depth, const UciOptions& options,
                 SearchClock::time_point start) {
    const auto hold = holdProtocolOutput();
    sendDepthInfo(g_board, depth, options.multiPv, state.work, millisecondsSince(start));
    sendMovesConsidered(g_board.m_movesConsidered);
    if (g_board.m_log != nullptr) g_board.writeThinking();
}

// A depth cut short shows how far it came: the root move it was on, after those
// it had done.
void reportCutDepth(uint32_t depth) {
    MoveWord move = 0;
    uint32_t number = 0;
    g_board.m_rootProgress.read(move, number);
    if (number > 0) sendCutDepth(depth, move, number);
}

// Depth 1 always runs to its end, so there is a move to play however soon the
// search is stopped; from depth 2 on the stop flag cuts a depth short.
Deepening deepen(const UciOptions& options, const GoRequest& request, const TimeBudget& budget,
                 SearchControl& control, SearchClock::time_point start) {
    Deepening state;
    const uint32_t deepest = request.depth != 0 ? request.depth : options.depth;
    for (uint32_t depth = 1; depth <= deepest; ++depth) {
        if (depth > 1 && control.stopRequested()) break;
        g_board.setStopFlag(depth == 1 ? nullptr : control.stopFlag());
        g_board.setMaxDepth(static_cast<int32_t>(depth));
        control.depthStarted();
        const SearchClock::time_point depthStart = SearchClock::now();
        const MoveWord move = g_board.chooseMove(searchSeed());
        if (g_board.wasStopped()) {
            // After quit nothing more is said.
            if (!control.quitRequested()) reportCutDepth(depth);
            break;
        }
        if (g_board.isGameOver()) break;
        state.best = move;
        state.found = true;
        state.work += g_board.m_work;
        state.previousMoves = state.lastMoves;
        state.lastMoves = g_board.m_movesConsidered;
        state.previousSeconds = state.lastSeconds;
        state.lastSeconds = secondsSince(depthStart);
        reportDepth(state, depth, options, start);
        if (!goesDeeper(state, request, budget, control)) break;
    }
    return state;
}

void sendPerftLine(MoveWord move, uint64_t count, void*) {
    sendPerftCount(move, count);
}

// A stop ends the count after the root moves counted so far, which the total adds up.
void perft(bool white, const GoRequest& request, SearchControl& control) {
    bool stopped = false;
    const uint64_t total = dividePaths(g_board, white, request.perft, control.stopFlag(), stopped,
                                       g_board.m_rootRestriction, sendPerftLine, nullptr);
    if (!control.quitRequested()) sendPerftTotal(total);
}

// The timer needs a thread of its own. When the system refuses one, a search thread
// makes way for it; with none to spare, a search with a time limit has nothing to
// stop it in time and ends after depth 1. Says so either way.
void secureTheTimer(SearchControl& control, const TimeBudget& budget, GoRequest& request) {
    const uint32_t threads = g_board.threads();
    while (!control.timerRunning() && g_board.threads() > 1) {
        g_board.setThreads(g_board.threads() - 1);
        control.startTimer();
    }
    if (g_board.threads() < threads) {
        sendUciLine(("info string the timer took a search thread's place; search threads: " +
                     std::to_string(g_board.threads()))
                        .c_str());
    }
    if (control.timerRunning() || budget.hard < 0) return;
    sendUciLine("info string no thread for the timer could be started: depth 1 is searched");
    request.depth = 1;
}

}  // namespace

bool runUciSearch(InputReader* input, HearDuringSearch hear, int32_t ply, const UciOptions& options,
                  const GoRequest& asked) {
    const SearchClock::time_point start = SearchClock::now();
    GoRequest request = asked;
    const bool white = whiteToMoveAt(ply);
    g_board.setPly(ply);
    g_board.m_rule = options.classicSearch ? SearchRule::LINE_SUM : SearchRule::LEAF;
    const RestrictedRoot restriction(request);
    const bool unbounded = request.infinite || request.ponder;
    const TimeBudget budget = budgetFor(request, white, options.moveOverheadMs);
    SearchControl control(g_board.m_rootProgress, start, budget.hard, request.ponder, unbounded,
                          input, hear);
    secureTheTimer(control, budget, request);
    Deepening state;
    if (request.perft != 0) {
        perft(white, request, control);
    } else if (hasAllowedMove(white)) {
        state = deepen(options, request, budget, control, start);
    }
    // Without a reader nobody can say stop: the search ends at its depth limit.
    if (request.perft == 0 && unbounded && input != nullptr) {
        control.waitForRelease(request.infinite);
    }
    // The answer goes out once the hook is gone: whatever the interface sends after
    // it is handled in order, as after any other command.
    control.finish();
    if (control.quitRequested()) return false;
    if (request.perft == 0) sendBestMove(state.best, state.found);
    return true;
}
