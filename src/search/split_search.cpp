#include "search/split_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "board/engine_check.h"
#include "board/quiet_log.h"
#include "movegen/side_moves.h"
#include "search/search_snapshot.h"
#include "search/search_threads.h"
#include "search/searcher.h"
#include "search/subtree_hook.h"
#include "search/tie_break_random.h"
#include "search/tree_walk.h"
#include "search/walk_access.h"
#include "search/worker_pool.h"

#define SPLIT_CHECK(condition, expression) ENGINE_CHECK_IN("split search", condition, expression)

namespace {

// The split walks the plies above it as the fast walk does, so it reads and writes
// the searcher's state as the walk does.
SearchState& walkOf(Searcher& searcher) {
    return WalkAccess::of(searcher);
}
const SearchState& walkOf(const Searcher& searcher) {
    return WalkAccess::of(searcher);
}

// Subtrees need two plies of their own, so that the walk's deepest ply and the one
// above it, which lists its replies, stay inside them. The split is at ply 2 or 3,
// or at ply 1 for a depth of 3.
constexpr uint32_t PLIES_BELOW_SPLIT = 2;
constexpr uint32_t SMALLEST_DEPTH = 1 + PLIES_BELOW_SPLIT;
constexpr uint32_t SMALLEST_SPLIT_PLY = 2;
// Enough subtrees per thread that the last ones to finish are small against the
// whole; with fewer at ply 2 the split moves one ply down.
constexpr uint64_t SUBTREES_PER_THREAD = 50;
// Room for the subtrees of one search and for those searched twice. A middlegame
// has a few thousand at ply 2, some tens of thousands at ply 3; a search with more
// runs on one thread.
constexpr uint32_t MAX_SUBTREES = 1u << 17;
constexpr uint32_t MAX_EXACT = 1024;
constexpr uint32_t NO_SUBTREE = UINT32_MAX;
constexpr uint32_t NO_SLOT = UINT32_MAX;
constexpr uint32_t ANY_SEED = 0;

// Written into the line arrays before a subtree is searched from its exact start:
// the entries that still hold it afterwards are not the subtree's own. No move
// word has a bit below its promotion field.
constexpr MoveWord UNWRITTEN = 0xFFu;
static_assert((UNWRITTEN >> move_bits::PROMO_SHIFT) == 0, "no move word may look unwritten");

// A line entry at the split ply or below during a tagging replay: not a move but
// the name of the subtree whose entry stands there, or of none when the entry stood
// there before the search. The walk copies line entries as it copies moves, so a
// tag travels into the best lines, the chosen line and the line arrays
// exactly where the subtree's own entry would.
class SubtreeTag {
  public:
    constexpr SubtreeTag() = default;  // before the search
    static constexpr SubtreeTag of(uint32_t subtree) { return SubtreeTag(subtree + 1); }
    static constexpr SubtreeTag in(MoveWord entry) { return SubtreeTag(entry); }

    constexpr MoveWord entry() const { return m_entry; }
    constexpr bool namesSubtree() const { return m_entry != BEFORE_SEARCH; }
    constexpr uint32_t subtree() const { return m_entry - 1; }

  private:
    static constexpr MoveWord BEFORE_SEARCH = 0;
    explicit constexpr SubtreeTag(MoveWord entry) : m_entry(entry) {}
    MoveWord m_entry = BEFORE_SEARCH;
};
static_assert(SubtreeTag::of(MAX_SUBTREES - 1).subtree() == MAX_SUBTREES - 1,
              "every subtree has a tag of its own");

// What the workers do in a round of walks.
enum class Round {
    SURVEY,  // every subtree, from any seed: its value, flag, count and draws
    EXACT,   // the pending subtrees, from their exact starts: their line entries
};

// What a replay of the plies above the split does with each subtree's entries.
enum class Replay {
    TAG,    // writes its tag and records its exact start
    WRITE,  // writes its exact entries, when it was searched exactly
};

// A subtree searched from its exact start: its line entries, and the tags they
// replaced, entry by entry: where an entry it left unwritten comes from.
struct ExactLines {
    MoveWord moves[MAX_LINE];
    int32_t scores[MAX_LINE];
    SubtreeTag before[MAX_LINE];
    // False when the walk could not vouch for its lines (TreeWalk::exact).
    bool exact = true;
};

// A worker's own position and the searcher that searches its subtrees, in the
// table of the searcher it works for.
struct Worker {
    explicit Worker(TranspositionTable& table) : searcher(position, table) { position.newGame(); }
    Position position;
    Searcher searcher;
    uint32_t visited = 0;  // the subtrees its last walk met
};

}  // namespace

// The workers, their positions and the room for one search's results, made once
// for a thread count and kept.
struct SplitWorkers {
    SplitWorkers(uint32_t threads, TranspositionTable& table)
        : pool(threads),
          results(MAX_SUBTREES),
          start(MAX_SUBTREES),
          fingerprint(MAX_SUBTREES),
          slot(MAX_SUBTREES, NO_SLOT),
          exact(MAX_EXACT) {
        for (uint32_t w = 0; w < pool.size(); ++w)
            workers.push_back(std::make_unique<Worker>(table));
        pending.reserve(MAX_EXACT);
        researched.reserve(MAX_EXACT);
    }

    WorkerPool pool;
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<SubtreeSummary> results;
    std::vector<uint32_t> start;        // each subtree's exact random state
    std::vector<uint32_t> fingerprint;  // its position, as the survey met it
    std::vector<uint32_t> slot;         // its place in `exact` once searched exactly
    std::vector<ExactLines> exact;
    std::vector<uint32_t> pending;     // subtrees to search exactly next, in walk order
    std::vector<uint32_t> researched;  // all those searched exactly this time
    uint32_t splitPly = SMALLEST_SPLIT_PLY;
    uint32_t subtrees = 0;
    uint32_t staleLineChases = 0;
    Round round = Round::SURVEY;
    std::atomic<uint32_t> nextClaim{0};
};

namespace {

// How big the tree is near the root.
struct Shape {
    int64_t rootMoves = 0;
    int64_t secondPlyNodes = 0;
};

// The steps, in the order they run (each is defined below in that order).
bool worthSplitting(Searcher& searcher, uint32_t& splitPly);
Shape measure(Searcher& searcher);
uint32_t splitPlyFor(const Shape& shape, uint32_t threads, uint32_t depth);
bool split(SplitWorkers& state, Searcher& searcher, bool& kingCaptured, int32_t& result);
bool giveWorkersThePosition(SplitWorkers& state, const Searcher& searcher);
void runRound(SplitWorkers& state, Round round);
int32_t replay(SplitWorkers& state, Searcher& searcher, Replay mode, bool& kingCaptured);
bool needShownLines(SplitWorkers& state, const Searcher& searcher);
bool searchExactly(SplitWorkers& state, Searcher& searcher, const SearchSnapshot& saved);
bool linesVouchedFor(const SplitWorkers& state);
bool chaseStaleLines(SplitWorkers& state, Searcher& searcher, const SearchSnapshot& saved);
bool need(SplitWorkers& state, SubtreeTag tag);
void walkAbove(Searcher& searcher, SubtreeHook& hook);
SubtreeSummary searchSubtree(Searcher& searcher, uint32_t seed, ExactLines* lines);
uint32_t fingerprintOf(const Position& position);
bool stopRaised(const Searcher& searcher);
void collectWork(SplitWorkers& state, Searcher& searcher);

}  // namespace

bool split_search::run(Searcher& searcher, bool& kingCaptured, int32_t& result) {
    walkOf(searcher).m_splitReport = SplitReport{};
    SplitWorkers* const state = searcher.workers();
    if (state == nullptr || !worthSplitting(searcher, state->splitPly)) return false;
    const bool done = split(*state, searcher, kingCaptured, result);
    collectWork(*state, searcher);
    if (!done) return false;
    walkOf(searcher).m_splitReport.threads = state->pool.size();
    walkOf(searcher).m_splitReport.splitPly = state->splitPly;
    walkOf(searcher).m_splitReport.subtrees = state->subtrees;
    return true;
}

void SplitWorkersRelease::operator()(SplitWorkers* workers) const {
    delete workers;
}

void Searcher::setThreads(uint32_t threads) {
    const uint32_t count = threads > MAX_SEARCH_THREADS ? MAX_SEARCH_THREADS : threads;
    if (count == this->threads()) return;
    m_workers.reset(count > 1 ? new SplitWorkers(count, m_table) : nullptr);
    // The system may have refused every thread but the caller's.
    if (m_workers && m_workers->pool.size() == 1) m_workers.reset();
}

uint32_t Searcher::threads() const {
    return m_workers ? m_workers->pool.size() : 1;
}

namespace {

// A worker's walk: it takes the next unclaimed subtree whenever it reaches the one
// it holds. In the survey every subtree is searched from any seed; in the exact
// round the pending ones from their exact starts, which must give the same results,
// and the walk ends once nothing is left to claim.
class WorkerHook final : public SubtreeHook {
  public:
    WorkerHook(SplitWorkers& state, Round round)
        : SubtreeHook(state.splitPly), m_state(state), m_round(round), m_held(claim()) {}

    int32_t subtree(Searcher& searcher, bool&) override {
        const uint32_t index = m_visited++;
        if (index != m_held || index >= MAX_SUBTREES) return 0;
        if (m_round == Round::SURVEY) {
            m_state.fingerprint[index] = fingerprintOf(walkOf(searcher).m_position);
            m_state.results[index] = searchSubtree(searcher, ANY_SEED, nullptr);
        } else {
            SPLIT_CHECK(fingerprintOf(walkOf(searcher).m_position) == m_state.fingerprint[index],
                        "every walk meets the split-ply nodes in one order");
            ExactLines& lines = m_state.exact[m_state.slot[index]];
            const SubtreeSummary result = searchSubtree(searcher, m_state.start[index], &lines);
            SPLIT_CHECK(walkOf(searcher).m_stopped || result == m_state.results[index],
                        "a subtree's result is the same from every seed");
        }
        m_held = claim();
        return 0;
    }
    bool walkEnded() const override { return m_held == NO_SUBTREE; }
    uint32_t visited() const { return m_visited; }

  private:
    // The index of the next subtree to hold: the claims count all subtrees in the
    // survey, which only its end bounds, and the pending ones in the exact round.
    uint32_t claim() {
        const uint32_t next = m_state.nextClaim.fetch_add(1, std::memory_order_relaxed);
        if (m_round == Round::SURVEY) return next;
        return next < m_state.pending.size() ? m_state.pending[next] : NO_SUBTREE;
    }

    SplitWorkers& m_state;
    const Round m_round;
    uint32_t m_held;
    uint32_t m_visited = 0;
};

// The main thread's walk above the split, standing in the subtrees' results.
class ReplayHook final : public SubtreeHook {
  public:
    ReplayHook(SplitWorkers& state, Replay mode)
        : SubtreeHook(state.splitPly), m_state(state), m_mode(mode) {}

    int32_t subtree(Searcher& searcher, bool& kingCaptured) override {
        const uint32_t index = m_visited++;
        SPLIT_CHECK(index < m_state.subtrees, "a replay meets the subtrees the survey met");
        SPLIT_CHECK(fingerprintOf(walkOf(searcher).m_position) == m_state.fingerprint[index],
                    "every walk meets the split-ply nodes in one order");
        const SubtreeSummary& result = m_state.results[index];
        const uint32_t state = walkOf(searcher).m_random.state();
        if (m_mode == Replay::TAG) m_state.start[index] = state;
        walkOf(searcher).m_random.seed(TieBreakRandom::jump(state, result.draws));
        walkOf(searcher).m_movesConsidered += result.moves;
        if (result.kingCaptured) kingCaptured = true;
        if (m_mode == Replay::TAG) {
            tag(searcher, index, result.firstWritten);
        } else {
            write(searcher, index);
        }
        return result.value;
    }
    uint32_t visited() const { return m_visited; }

  private:
    void tag(Searcher& searcher, uint32_t index, uint32_t first) const {
        const uint32_t slot = m_state.slot[index];
        for (uint32_t i = first; i < walkOf(searcher).m_maxDepth; ++i) {
            if (slot != NO_SLOT)
                m_state.exact[slot].before[i] = SubtreeTag::in(walkOf(searcher).m_pvMoves[i]);
            walkOf(searcher).m_pvMoves[i] = SubtreeTag::of(index).entry();
        }
    }
    void write(Searcher& searcher, uint32_t index) const {
        if (m_state.slot[index] == NO_SLOT) return;
        const ExactLines& lines = m_state.exact[m_state.slot[index]];
        for (uint32_t i = ply(); i < walkOf(searcher).m_maxDepth; ++i) {
            if (lines.moves[i] == UNWRITTEN) continue;
            walkOf(searcher).m_pvMoves[i] = lines.moves[i];
            walkOf(searcher).m_pvScores[i] = lines.scores[i];
        }
    }

    SplitWorkers& m_state;
    const Replay m_mode;
    uint32_t m_visited = 0;
};

// Not at the root, not below the smallest depth, not under a move budget (which
// stops the walk at a point of its own order, which only one thread keeps), and only
// when the tree is expected to be big enough to gain from the threads.
bool worthSplitting(Searcher& searcher, uint32_t& splitPly) {
    const uint32_t depth = walkOf(searcher).m_maxDepth;
    if (walkOf(searcher).m_searchPly != 0 || depth < SMALLEST_DEPTH ||
        walkOf(searcher).m_nBestLines > BEST_LINE_COUNT || searcher.hasMoveBudget()) {
        return false;
    }
    const Shape shape = measure(searcher);
    if (shape.rootMoves == 0) return false;
    const double branching =
        static_cast<double>(shape.secondPlyNodes) / static_cast<double>(shape.rootMoves);
    const double estimate =
        static_cast<double>(shape.secondPlyNodes) * std::pow(branching, depth - 2);
    if (estimate < static_cast<double>(parallelMinimumMoves())) return false;
    splitPly = splitPlyFor(shape, searcher.threads(), depth);
    return true;
}

// The root's moves and the replies to them, as the generators list them; the
// position is left as it was. The moves it makes are none of the game's, so the
// board's refusals of them (a piece whose history is full) are not logged.
Shape measure(Searcher& searcher) {
    Position& position = walkOf(searcher).m_position;
    const QuietLog quiet(position);
    Shape shape;
    const bool white = position.m_gamePly % 2 == 0;
    const ChessPiece* const side = white ? position.m_whitePieces : position.m_blackPieces;
    const ChessPiece* const other = white ? position.m_blackPieces : position.m_whitePieces;
    auto countReplies = [&shape](const ChessPiece&, const int32_t*, int32_t count) {
        shape.secondPlyNodes += count;
        return false;
    };
    auto countMoveAndReplies = [&](const ChessPiece& piece, const int32_t* entries, int32_t count) {
        shape.rootMoves += count;
        for (int32_t e = 0; e < count; ++e) {
            MoveWord move = makeMoveWord(piece.m_curPos, entries[e]);
            bool kingCaptured = false;
            if (position.forwardMove(move, kingCaptured) < 0) continue;
            visitSideMoves(other, position.m_board, countReplies);
            position.reverseMove(move);
        }
        return false;
    };
    visitSideMoves(side, position.m_board, countMoveAndReplies);
    return shape;
}

// Ply 2, or ply 3 when ply 2 has too few subtrees for the threads; never so deep
// that a subtree has fewer than two plies.
uint32_t splitPlyFor(const Shape& shape, uint32_t threads, uint32_t depth) {
    const bool fewSubtrees =
        static_cast<uint64_t>(shape.secondPlyNodes) < SUBTREES_PER_THREAD * threads;
    const uint32_t ply = fewSubtrees ? SMALLEST_SPLIT_PLY + 1 : SMALLEST_SPLIT_PLY;
    return std::min(ply, depth - PLIES_BELOW_SPLIT);
}

// The four steps. False, with the searcher as it was, when the split cannot hold
// this search: a position a worker cannot copy, too many subtrees, or too many to
// search exactly. A stop ends it with true and the searcher stopped.
bool split(SplitWorkers& state, Searcher& searcher, bool& kingCaptured, int32_t& result) {
    result = 0;
    if (!giveWorkersThePosition(state, searcher)) return false;
    runRound(state, Round::SURVEY);
    if (stopRaised(searcher)) {
        walkOf(searcher).m_stopped = true;
        return true;
    }
    if (state.subtrees > MAX_SUBTREES) return false;

    // Every tagging replay starts from the state before the search, and so does the
    // writing replay.
    const SearchSnapshot saved(searcher);
    state.pending.clear();
    state.researched.clear();
    state.staleLineChases = 0;
    bool ignored = false;
    replay(state, searcher, Replay::TAG, ignored);
    bool exact = !walkOf(searcher).m_stopped && needShownLines(state, searcher);
    saved.restore(searcher);

    exact = exact && searchExactly(state, searcher, saved);
    const bool stopped = walkOf(searcher).m_stopped || stopRaised(searcher);
    if (exact && !stopped) result = replay(state, searcher, Replay::WRITE, kingCaptured);
    walkOf(searcher).m_stopped = walkOf(searcher).m_stopped || stopped;
    walkOf(searcher).m_splitReport.researched = static_cast<uint32_t>(state.researched.size());
    walkOf(searcher).m_splitReport.staleLineChases = state.staleLineChases;
    for (const uint32_t index : state.researched)
        state.slot[index] = NO_SLOT;
    return exact || stopped;
}

// Each worker's own copy of the position (Position::copyFrom copies all of it), and
// the settings its walk needs.
bool giveWorkersThePosition(SplitWorkers& state, const Searcher& searcher) {
    for (const std::unique_ptr<Worker>& worker : state.workers) {
        Searcher& copy = worker->searcher;
        if (!walkOf(copy).m_position.copyFrom(walkOf(searcher).m_position)) return false;
        walkOf(copy).m_position.setLogFile(nullptr);
        walkOf(copy).m_progressNotes = walkOf(searcher).m_progressNotes;
        walkOf(copy).m_maxDepth = walkOf(searcher).m_maxDepth;
        walkOf(copy).m_whiteToMove = walkOf(searcher).m_whiteToMove;
        walkOf(copy).m_rule = walkOf(searcher).m_rule;
        copy.setStopFlag(searcher.stopFlag());
    }
    return true;
}

// Every worker walks the plies above the split on its own searcher. After the
// survey every walk met the same subtrees, unless a stop cut some walks short (the
// caller then sees the stop flag raised).
void runRound(SplitWorkers& state, Round round) {
    state.round = round;
    state.nextClaim.store(0, std::memory_order_relaxed);
    state.pool.runOnAll(
        [](void* context, uint32_t index) {
            SplitWorkers& s = *static_cast<SplitWorkers*>(context);
            Worker& worker = *s.workers[index];
            WorkerHook hook(s, s.round);
            if (!hook.walkEnded()) walkAbove(worker.searcher, hook);
            worker.visited = hook.visited();
        },
        &state);
    auto stopped = [](const std::unique_ptr<Worker>& worker) {
        return walkOf(worker->searcher).m_stopped;
    };
    if (round != Round::SURVEY || std::any_of(state.workers.begin(), state.workers.end(), stopped))
        return;
    state.subtrees = state.workers.front()->visited;
    for (const std::unique_ptr<Worker>& worker : state.workers) {
        SPLIT_CHECK(worker->visited == state.subtrees,
                    "every walk meets the split-ply nodes in one order");
    }
}

// The walk from the root of the main searcher with the subtrees' results,
// as described at the top; returns its result. Unless the search was stopped, it met
// every subtree once. A tagging replay empties the best lines and the chosen line
// first, so that the lines it writes show, and tags the line arrays' entries from
// the split ply on as they stood before the search.
int32_t replay(SplitWorkers& state, Searcher& searcher, Replay mode, bool& kingCaptured) {
    if (mode == Replay::TAG) {
        for (uint32_t i = 0; i < walkOf(searcher).m_nBestLines; ++i)
            walkOf(searcher).m_bestLines[i]->length = 0;
        walkOf(searcher).m_chosenLine.length = 0;
        for (uint32_t i = state.splitPly; i < walkOf(searcher).m_maxDepth; ++i)
            walkOf(searcher).m_pvMoves[i] = SubtreeTag().entry();
    }
    ReplayHook hook(state, mode);
    TreeWalk walk(searcher, hook);
    const int32_t result = walk.run(kingCaptured);
    SPLIT_CHECK(walkOf(searcher).m_stopped || hook.visited() == state.subtrees,
                "a replay meets every subtree once");
    return result;
}

// After a tagging replay: the subtrees whose entries reach the best lines, the
// chosen line and the final line arrays are to be searched exactly. False when
// there are too many.
bool needShownLines(SplitWorkers& state, const Searcher& searcher) {
    auto needAll = [&state](const MoveWord* entries, uint32_t from, uint32_t to) {
        for (uint32_t e = from; e < to; ++e) {
            if (!need(state, SubtreeTag::in(entries[e]))) return false;
        }
        return true;
    };
    for (uint32_t i = 0; i < walkOf(searcher).m_nBestLines; ++i) {
        const SearchLine& line = *walkOf(searcher).m_bestLines[i];
        if (!needAll(line.moves, state.splitPly, line.length)) return false;
    }
    const SearchLine& chosen = walkOf(searcher).m_chosenLine;
    return needAll(chosen.moves, state.splitPly, chosen.length) &&
           needAll(walkOf(searcher).m_pvMoves, state.splitPly, walkOf(searcher).m_maxDepth);
}

// Searches the pending subtrees from their exact starts, and then those whose
// entries stood where these left entries of theirs unwritten. False when there are
// too many or the search was stopped.
bool searchExactly(SplitWorkers& state, Searcher& searcher, const SearchSnapshot& saved) {
    while (!state.pending.empty()) {
        std::sort(state.pending.begin(), state.pending.end());
        state.pending.erase(std::unique(state.pending.begin(), state.pending.end()),
                            state.pending.end());
        if (state.researched.size() + state.pending.size() > MAX_EXACT) return false;
        for (const uint32_t index : state.pending) {
            state.slot[index] = static_cast<uint32_t>(state.researched.size());
            state.researched.push_back(index);
        }
        runRound(state, Round::EXACT);
        if (stopRaised(searcher) || !linesVouchedFor(state)) return false;
        if (!chaseStaleLines(state, searcher, saved)) return false;
    }
    return true;
}

// The pending subtrees have been searched exactly. Where one left an entry of its
// own unwritten, the entry is whatever stood in the line arrays before it: replayed
// again, the tags show whose entries those were, and those subtrees become the
// pending ones. False when there are too many or the search was stopped.
// The walk of a subtree searched exactly from the transposition table vouches for
// its lines, or the search goes back to one thread (TreeWalk::exact).
bool linesVouchedFor(const SplitWorkers& state) {
    return std::all_of(state.pending.begin(), state.pending.end(),
                       [&state](uint32_t index) { return state.exact[state.slot[index]].exact; });
}

bool chaseStaleLines(SplitWorkers& state, Searcher& searcher, const SearchSnapshot& saved) {
    const uint32_t depth = walkOf(searcher).m_maxDepth;
    const uint32_t searched = static_cast<uint32_t>(state.pending.size());
    auto inherits = [&state, depth](uint32_t index) {
        const ExactLines& lines = state.exact[state.slot[index]];
        const uint32_t first = state.results[index].firstWritten;
        return std::find(lines.moves + first, lines.moves + depth, UNWRITTEN) !=
               lines.moves + depth;
    };
    if (std::any_of(state.pending.begin(), state.pending.end(), inherits)) {
        ++state.staleLineChases;
        bool ignored = false;
        replay(state, searcher, Replay::TAG, ignored);
        const bool replayed = !walkOf(searcher).m_stopped;
        saved.restore(searcher);
        if (!replayed) return false;
        for (uint32_t p = 0; p < searched; ++p) {
            const uint32_t index = state.pending[p];
            const ExactLines& lines = state.exact[state.slot[index]];
            for (uint32_t i = state.results[index].firstWritten; i < depth; ++i) {
                if (lines.moves[i] == UNWRITTEN && !need(state, lines.before[i])) return false;
            }
        }
    }
    state.pending.erase(state.pending.begin(), state.pending.begin() + searched);
    return true;
}

// Adds the subtree a tag names to those to search exactly, unless it was searched
// exactly already. False when there are too many.
bool need(SplitWorkers& state, SubtreeTag tag) {
    if (!tag.namesSubtree()) return true;
    SPLIT_CHECK(tag.subtree() < state.subtrees, "a tag names a subtree the survey met");
    if (state.slot[tag.subtree()] != NO_SLOT) return true;
    if (state.pending.size() == state.pending.capacity()) return false;
    state.pending.push_back(tag.subtree());
    return true;
}

// The walk from the root with `hook` below the split.
void walkAbove(Searcher& searcher, SubtreeHook& hook) {
    walkOf(searcher).m_stopped = false;
    walkOf(searcher).m_searchPly = 0;
    walkOf(searcher).m_gameOver = false;
    bool kingCaptured = false;
    TreeWalk walk(searcher, hook);
    walk.run(kingCaptured);
}

// One subtree on a worker's searcher, which has reached it: searched by the fast
// walk from `seed`, its own line entries copied to `lines` when given.
SubtreeSummary searchSubtree(Searcher& searcher, uint32_t seed, ExactLines* lines) {
    const uint32_t split = walkOf(searcher).m_searchPly;
    const uint32_t depth = walkOf(searcher).m_maxDepth;
    for (uint32_t i = split; i < depth; ++i)
        walkOf(searcher).m_pvMoves[i] = UNWRITTEN;
    walkOf(searcher).m_random.seed(seed);
    const MoveCount before = walkOf(searcher).m_movesConsidered;
    walkOf(searcher).m_movesConsidered = 0;
    SubtreeSummary result;
    TreeWalk walk(searcher);
    result.value = walk.run(result.kingCaptured);
    result.moves = walkOf(searcher).m_movesConsidered;
    walkOf(searcher).m_movesConsidered += before;
    result.draws = TieBreakRandom::stepsBetween(seed, walkOf(searcher).m_random.state());
    result.firstWritten = walk.firstWritten();
    if (lines != nullptr) {
        std::copy(walkOf(searcher).m_pvMoves + split, walkOf(searcher).m_pvMoves + depth,
                  lines->moves + split);
        std::copy(walkOf(searcher).m_pvScores + split, walkOf(searcher).m_pvScores + depth,
                  lines->scores + split);
        lines->exact = walk.exact();
    }
    return result;
}

// The squares and the move serial, hashed (FNV-1a): what tells the nodes at the
// split ply apart, so that walks can check that they meet them in one order.
uint32_t fingerprintOf(const Position& position) {
    constexpr uint32_t OFFSET = 2166136261u;
    constexpr uint32_t PRIME = 16777619u;
    uint32_t hash = OFFSET;
    for (const ChessPiece* piece : position.m_board)
        hash = (hash ^ static_cast<uint32_t>(piece ? piece->m_type + 1 : 0)) * PRIME;
    return (hash ^ static_cast<uint32_t>(position.m_moveSerial)) * PRIME;
}

// The workers' walks unwind once the flag is up, leaving results unfinished.
bool stopRaised(const Searcher& searcher) {
    const std::atomic<bool>* flag = searcher.stopFlag();
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

// The workers' work joins the searcher's, which they did it for.
void collectWork(SplitWorkers& state, Searcher& searcher) {
    for (const std::unique_ptr<Worker>& worker : state.workers) {
        walkOf(searcher).m_work += walkOf(worker->searcher).m_work;
        walkOf(worker->searcher).m_work = 0;
    }
}

}  // namespace
