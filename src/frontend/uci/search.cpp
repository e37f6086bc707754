#include "frontend/uci/search.h"

#include <chrono>
#include <string>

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
    return Searcher::tieBreakSeed();
}

bool hasAllowedMove(Engine& engine, bool white) {
    LegalMoves legal;
    listLegalMoves(engine.position(), white, legal);
    for (int32_t i = 0; i < legal.count; ++i) {
        if (engine.searcher().rootRestriction().allows(legal.moves[i])) return true;
    }
    return false;
}

// The root moves the request allows, given to the searcher for the time of the search.
class RestrictedRoot {
  public:
    RestrictedRoot(Searcher& searcher, const GoRequest& request) : m_searcher(searcher) {
        RootRestriction allowed;
        for (const MoveWord move : request.searchMoves)
            allowed.add(move);
        m_searcher.restrictRoot(allowed);
    }
    ~RestrictedRoot() {
        m_searcher.restrictRoot(RootRestriction{});
        m_searcher.setStopFlag(nullptr);
    }
    RestrictedRoot(const RestrictedRoot&) = delete;
    RestrictedRoot& operator=(const RestrictedRoot&) = delete;

  private:
    Searcher& m_searcher;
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

void reportDepth(Engine& engine, const Deepening& state, uint32_t depth,
                 SearchClock::time_point start) {
    const auto hold = holdProtocolOutput();
    sendDepthInfo(engine.log(), engine.searcher(), engine.position(), depth, engine.multiPv(),
                  state.work, millisecondsSince(start));
    sendMovesConsidered(engine.log(), engine.searcher().movesConsidered());
    if (engine.position().m_log != nullptr) engine.searcher().writeThinking();
}

// A depth cut short shows how far it came: the root move it was on, after those
// it had done.
void reportCutDepth(const Engine& engine, uint32_t depth) {
    MoveWord move = 0;
    uint32_t number = 0;
    engine.searcher().rootProgress().read(move, number);
    if (number > 0) sendCutDepth(engine.log(), depth, move, number);
}

// Depth 1 always runs to its end, so there is a move to play however soon the
// search is stopped; from depth 2 on the stop flag cuts a depth short.
Deepening deepen(Engine& engine, const UciOptions& options, const GoRequest& request,
                 const TimeBudget& budget, SearchControl& control, SearchClock::time_point start) {
    Searcher& searcher = engine.searcher();
    Deepening state;
    const uint32_t deepest = request.depth != 0 ? request.depth : options.depth;
    for (uint32_t depth = 1; depth <= deepest; ++depth) {
        if (depth > 1 && control.stopRequested()) break;
        searcher.setStopFlag(depth == 1 ? nullptr : control.stopFlag());
        searcher.setMaxDepth(static_cast<int32_t>(depth));
        control.depthStarted();
        const SearchClock::time_point depthStart = SearchClock::now();
        const MoveWord move = searcher.chooseMove(searchSeed());
        if (searcher.wasStopped()) {
            // After quit nothing more is said.
            if (!control.quitRequested()) reportCutDepth(engine, depth);
            break;
        }
        if (engine.isGameOver()) break;
        state.best = move;
        state.found = true;
        state.work += searcher.work();
        state.previousMoves = state.lastMoves;
        state.lastMoves = searcher.movesConsidered();
        state.previousSeconds = state.lastSeconds;
        state.lastSeconds = secondsSince(depthStart);
        reportDepth(engine, state, depth, start);
        if (!goesDeeper(state, request, budget, control)) break;
    }
    return state;
}

void sendPerftLine(MoveWord move, uint64_t count, void* log) {
    sendPerftCount(static_cast<FILE*>(log), move, count);
}

// A stop ends the count after the root moves counted so far, which the total adds up.
void perft(Engine& engine, bool white, const GoRequest& request, SearchControl& control) {
    bool stopped = false;
    const uint64_t total =
        dividePaths(engine.position(), white, request.perft, control.stopFlag(), stopped,
                    engine.searcher().rootRestriction(), sendPerftLine, engine.log());
    if (!control.quitRequested()) sendPerftTotal(engine.log(), total);
}

// The timer needs a thread of its own. When the system refuses one, a search thread
// makes way for it; with none to spare, a search with a time limit has nothing to
// stop it in time and ends after depth 1. Says so either way.
void secureTheTimer(Engine& engine, SearchControl& control, const TimeBudget& budget,
                    GoRequest& request) {
    const uint32_t threads = engine.threads();
    while (!control.timerRunning() && engine.threads() > 1) {
        engine.setThreads(engine.threads() - 1);
        control.startTimer();
    }
    if (engine.threads() < threads) {
        sendUciLine(engine.log(),
                    ("info string the timer took a search thread's place; search threads: " +
                     std::to_string(engine.threads()))
                        .c_str());
    }
    if (control.timerRunning() || budget.hard < 0) return;
    sendUciLine(engine.log(),
                "info string no thread for the timer could be started: depth 1 is searched");
    request.depth = 1;
}

}  // namespace

bool runUciSearch(Engine& engine, InputReader* input, HearDuringSearch hear,
                  const UciOptions& options, const GoRequest& asked) {
    const SearchClock::time_point start = SearchClock::now();
    GoRequest request = asked;
    const bool white = engine.position().whiteToMove();
    engine.searcher().setRule(options.classicSearch ? SearchRule::LINE_SUM : SearchRule::LEAF);
    const RestrictedRoot restriction(engine.searcher(), request);
    const bool unbounded = request.infinite || request.ponder;
    const TimeBudget budget = budgetFor(request, white, options.moveOverheadMs);
    SearchControl control(engine.searcher().rootProgress(), engine.log(), start, budget.hard,
                          request.ponder, unbounded, input, hear);
    secureTheTimer(engine, control, budget, request);
    Deepening state;
    if (request.perft != 0) {
        perft(engine, white, request, control);
    } else if (hasAllowedMove(engine, white)) {
        state = deepen(engine, options, request, budget, control, start);
    }
    // Without a reader nobody can say stop: the search ends at its depth limit.
    if (request.perft == 0 && unbounded && input != nullptr) {
        control.waitForRelease(request.infinite);
    }
    // The answer goes out once the hook is gone: whatever the interface sends after
    // it is handled in order, as after any other command.
    control.finish();
    if (control.quitRequested()) return false;
    if (request.perft == 0) sendBestMove(engine.log(), state.best, state.found);
    return true;
}
