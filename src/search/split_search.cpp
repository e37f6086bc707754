#include "search/split_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "board/engine_check.h"
#include "movegen/movegen.h"
#include "search/search_threads.h"
#include "search/searcher.h"
#include "search/subtree_hook.h"
#include "search/tie_break_random.h"
#include "search/tree_walk.h"
#include "search/worker_pool.h"

#define SPLIT_CHECK(condition, expression) ENGINE_CHECK_IN("split search", condition, expression)

namespace {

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
constexpr uint32_t NO_SLOT = UINT32_MAX;
constexpr uint32_t ANY_SEED = 0;

// Written into the line arrays before a subtree is searched from its exact start:
// the entries that still hold it afterwards are not the subtree's own. No move
// word has a bit below its promotion field.
constexpr MoveWord UNWRITTEN = 0xFFu;
static_assert((UNWRITTEN >> move_bits::PROMO_SHIFT) == 0, "no move word may look unwritten");

// In the tagging replay the line entry at the split ply names the subtree whose
// entries stand in the line arrays: its index plus one, or this for the arrays as
// the search found them.
constexpr MoveWord INITIAL_TAG = 0;

struct ExactLines {
    MoveWord moves[MAX_LINE];
    int32_t scores[MAX_LINE];
    // The tags the subtree's entries replaced, entry by entry: where an entry it
    // left unwritten comes from.
    MoveWord before[MAX_LINE];
    // False when the walk could not vouch for its lines (TreeWalk::exact).
    bool exact = true;
};

// The position's diagnostics stream is closed while the parallel search makes its
// moves: the walk it stands for writes nothing.
class QuietLog {
  public:
    explicit QuietLog(Position& position) : m_position(position), m_log(position.m_log) {
        position.setLogFile(nullptr);
    }
    ~QuietLog() { m_position.setLogFile(m_log); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

  private:
    Position& m_position;
    FILE* m_log;
};

// A worker's own position and the searcher that searches its subtrees.
struct Worker {
    Worker() { position.newGame(); }
    Position position;
    Searcher searcher{position};
};

}  // namespace

// The workers, their positions and the room for one search's results, made once
// for a thread count and kept.
struct SplitWorkers {
    explicit SplitWorkers(uint32_t threads)
        : pool(threads),
          results(MAX_SUBTREES),
          start(MAX_SUBTREES),
          slot(MAX_SUBTREES, NO_SLOT),
          exact(MAX_EXACT) {
        for (uint32_t w = 0; w < threads; ++w)
            workers.push_back(std::make_unique<Worker>());
        pending.reserve(MAX_EXACT);
        researched.reserve(MAX_EXACT);
    }

    WorkerPool pool;
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<SubtreeSummary> results;
    std::vector<uint32_t> start;  // each subtree's exact random state
    std::vector<uint32_t> slot;   // its place in `exact` once searched exactly
    std::vector<ExactLines> exact;
    std::vector<uint32_t> pending;     // subtrees to search exactly next, in walk order
    std::vector<uint32_t> researched;  // all those searched exactly this time
    uint32_t splitPly = SMALLEST_SPLIT_PLY;
    uint32_t subtrees = 0;
    bool exactPhase = false;
    std::atomic<uint32_t> nextClaim{0};
};

// How big the tree is near the root.
struct SplitSearch::Shape {
    int64_t rootMoves = 0;
    int64_t secondPlyNodes = 0;
};

namespace {

// One subtree on a worker's searcher, which has reached it: searched by the fast walk
// from `seed`, its own line entries copied to `lines` when given.
SubtreeSummary searchSubtree(Searcher& searcher, uint32_t seed, ExactLines* lines) {
    const uint32_t split = searcher.m_searchPly;
    const uint32_t depth = searcher.m_maxDepth;
    for (uint32_t i = split; i < depth; ++i)
        searcher.m_pvMoves[i] = UNWRITTEN;
    searcher.m_random.seed(seed);
    const int64_t before = searcher.m_movesConsidered;
    SubtreeSummary result;
    TreeWalk walk(searcher);
    result.value = walk.run(result.kingCaptured);
    result.moves = searcher.m_movesConsidered - before;
    result.draws = TieBreakRandom::stepsBetween(seed, searcher.m_random.state());
    result.firstWritten = walk.firstWritten();
    if (lines != nullptr) {
        std::copy(searcher.m_pvMoves + split, searcher.m_pvMoves + depth, lines->moves + split);
        std::copy(searcher.m_pvScores + split, searcher.m_pvScores + depth, lines->scores + split);
        lines->exact = walk.exact();
    }
    return result;
}

}  // namespace

// A worker's walk: it takes the next unclaimed subtree whenever it reaches the one
// it holds. At first every subtree is searched from any seed; then the pending
// ones from their exact starts, which must give the same results.
class SplitSearch::WorkerHook final : public SubtreeHook {
  public:
    WorkerHook(SplitWorkers& state, bool exact)
        : SubtreeHook(state.splitPly), m_state(state), m_exact(exact), m_claim(claim()) {}

    int32_t subtree(Searcher& searcher, bool&) override {
        const uint32_t index = m_visited++;
        if (index != held() || index >= MAX_SUBTREES) return 0;
        if (m_exact) {
            ExactLines& lines = m_state.exact[m_state.slot[index]];
            const SubtreeSummary result = searchSubtree(searcher, m_state.start[index], &lines);
            SPLIT_CHECK(searcher.m_stopped || result == m_state.results[index],
                        "a subtree's result is the same from every seed");
        } else {
            m_state.results[index] = searchSubtree(searcher, ANY_SEED, nullptr);
        }
        m_claim = claim();
        // With nothing more to search exactly, the walk ends: the searcher's stopped
        // state unwinds it.
        if (idle()) searcher.m_stopped = true;
        return 0;
    }
    uint32_t visited() const { return m_visited; }
    bool idle() const { return m_exact && m_claim >= m_state.pending.size(); }

  private:
    uint32_t claim() { return m_state.nextClaim.fetch_add(1, std::memory_order_relaxed); }
    // The index of the subtree held: the claim counts all subtrees, or the pending.
    uint32_t held() const {
        if (!m_exact) return m_claim;
        return m_claim < m_state.pending.size() ? m_state.pending[m_claim] : NO_SLOT;
    }

    SplitWorkers& m_state;
    const bool m_exact;
    uint32_t m_claim;
    uint32_t m_visited = 0;
};

// The main thread's walk above the split, standing in the subtrees' results. The
// tagging replay records each subtree's start state and tags its line entries;
// the exact one writes the exact entries of the subtrees searched again.
class SplitSearch::ReplayHook final : public SubtreeHook {
  public:
    ReplayHook(SplitWorkers& state, bool tagging)
        : SubtreeHook(state.splitPly), m_state(state), m_tagging(tagging) {}

    int32_t subtree(Searcher& searcher, bool& kingCaptured) override {
        const uint32_t index = m_visited++;
        const SubtreeSummary& result = m_state.results[index];
        const uint32_t state = searcher.m_random.state();
        if (m_tagging) m_state.start[index] = state;
        searcher.m_random.seed(TieBreakRandom::jump(state, result.draws));
        searcher.m_movesConsidered += result.moves;
        if (result.kingCaptured) kingCaptured = true;
        m_tagging ? tag(searcher, index, result.firstWritten) : write(searcher, index);
        return result.value;
    }

  private:
    void tag(Searcher& searcher, uint32_t index, uint32_t first) const {
        const uint32_t slot = m_state.slot[index];
        for (uint32_t i = first; i < searcher.m_maxDepth; ++i) {
            if (slot != NO_SLOT) m_state.exact[slot].before[i] = searcher.m_pvMoves[i];
            searcher.m_pvMoves[i] = index + 1;
        }
    }
    void write(Searcher& searcher, uint32_t index) const {
        if (m_state.slot[index] == NO_SLOT) return;
        const ExactLines& lines = m_state.exact[m_state.slot[index]];
        for (uint32_t i = ply(); i < searcher.m_maxDepth; ++i) {
            if (lines.moves[i] == UNWRITTEN) continue;
            searcher.m_pvMoves[i] = lines.moves[i];
            searcher.m_pvScores[i] = lines.scores[i];
        }
    }

    SplitWorkers& m_state;
    const bool m_tagging;
    uint32_t m_visited = 0;
};

// Ply 2, or ply 3 when ply 2 has too few subtrees for the threads; never so deep
// that a subtree has fewer than two plies.
uint32_t SplitSearch::splitPlyFor(const Shape& shape, uint32_t threads, uint32_t depth) {
    const bool fewSubtrees =
        static_cast<uint64_t>(shape.secondPlyNodes) < SUBTREES_PER_THREAD * threads;
    const uint32_t ply = fewSubtrees ? SMALLEST_SPLIT_PLY + 1 : SMALLEST_SPLIT_PLY;
    return std::min(ply, depth - PLIES_BELOW_SPLIT);
}

// The root's moves and the replies to them, as the generators list them.
SplitSearch::Shape SplitSearch::measure(Searcher& searcher) {
    Shape shape;
    const bool white = searcher.m_position.m_gamePly % 2 == 0;
    ChessPiece* const side =
        white ? searcher.m_position.m_whitePieces : searcher.m_position.m_blackPieces;
    const ChessPiece* const other =
        white ? searcher.m_position.m_blackPieces : searcher.m_position.m_whitePieces;
    int32_t entries[MAX_DESTINATIONS];
    for (int32_t index = 0; index < PIECES_PER_SIDE; ++index) {
        ChessPiece& piece = side[index];
        if (!piece.m_alive) continue;
        const int32_t count =
            moveGenerators[piece.m_type](piece, searcher.m_position.m_board, entries);
        shape.rootMoves += count;
        for (int32_t e = 0; e < count; ++e) {
            MoveWord move = makeMoveWord(piece.m_curPos, entries[e]);
            bool kingCaptured = false;
            if (searcher.m_position.forwardMove(move, kingCaptured) < 0) continue;
            int32_t replies[MAX_DESTINATIONS];
            for (int32_t r = 0; r < PIECES_PER_SIDE; ++r) {
                if (!other[r].m_alive) continue;
                shape.secondPlyNodes +=
                    moveGenerators[other[r].m_type](other[r], searcher.m_position.m_board, replies);
            }
            searcher.m_position.reverseMove(move);
        }
    }
    return shape;
}

// The worker's own copy of the position, and the settings its walk needs.
bool SplitSearch::copyPosition(const Searcher& from, Searcher& to) {
    if (!to.m_position.copyFrom(from.m_position)) return false;
    to.m_position.setLogFile(nullptr);
    to.m_progressNotes = from.m_progressNotes;
    to.m_maxDepth = from.m_maxDepth;
    to.m_whiteToMove = from.m_whiteToMove;
    to.setStopFlag(from.stopFlag());
    return true;
}

// The plain search from the root with `hook` below the split.
void SplitSearch::walkAbove(Searcher& searcher, SubtreeHook& hook) {
    searcher.m_stopped = false;
    searcher.m_searchPly = 0;
    searcher.m_position.m_gameOver = false;
    searcher.m_subtreeHook = &hook;
    bool kingCaptured = false;
    searcher.searchPlain(kingCaptured);
    searcher.m_subtreeHook = nullptr;
}

// Every worker walks the plies above the split on its own searcher.
void SplitSearch::runWorkers(SplitWorkers& state, bool exact) {
    state.exactPhase = exact;
    state.nextClaim.store(0, std::memory_order_relaxed);
    state.pool.runOnAll(
        [](void* context, uint32_t worker) {
            SplitWorkers& s = *static_cast<SplitWorkers*>(context);
            WorkerHook hook(s, s.exactPhase);
            if (!hook.idle()) walkAbove(s.workers[worker]->searcher, hook);
            if (worker == 0 && !s.exactPhase) s.subtrees = hook.visited();
        },
        &state);
}

// The workers' walks unwind once the flag is up, leaving results unfinished.
bool SplitSearch::stopRaised(const Searcher& searcher) {
    const std::atomic<bool>* flag = searcher.stopFlag();
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

// Adds the subtree a tag names to those to search exactly. False when there are
// too many.
bool SplitSearch::need(SplitWorkers& state, MoveWord tag) {
    if (tag == INITIAL_TAG || state.slot[tag - 1] != NO_SLOT) return true;
    if (state.pending.size() == state.pending.capacity()) return false;
    state.pending.push_back(tag - 1);
    return true;
}

// The replay with tags for line entries, on the main searcher; the caller reads the
// tags and restores the searcher's results. False when the search was stopped.
bool SplitSearch::replayTags(SplitWorkers& state, Searcher& searcher) {
    // So the lines the replay writes show.
    for (uint32_t i = 0; i < searcher.m_nBestLines; ++i)
        searcher.m_bestLines[i]->length = 0;
    searcher.m_chosenLine.length = 0;
    for (uint32_t i = state.splitPly; i < searcher.m_maxDepth; ++i)
        searcher.m_pvMoves[i] = INITIAL_TAG;
    ReplayHook tagging(state, true);
    bool ignored = false;
    searcher.m_subtreeHook = &tagging;
    searcher.searchPlain(ignored);
    searcher.m_subtreeHook = nullptr;
    return !searcher.m_stopped;
}

// Searches the pending subtrees from their exact starts, and then those whose
// entries stood where these left entries of theirs unwritten. False when there are
// too many or the search was stopped.
bool SplitSearch::searchExactly(SplitWorkers& state, Searcher& searcher,
                                const SearchSnapshot& saved) {
    const uint32_t depth = searcher.m_maxDepth;
    while (!state.pending.empty()) {
        std::sort(state.pending.begin(), state.pending.end());
        state.pending.erase(std::unique(state.pending.begin(), state.pending.end()),
                            state.pending.end());
        if (state.researched.size() + state.pending.size() > MAX_EXACT) return false;
        for (const uint32_t index : state.pending) {
            state.slot[index] = static_cast<uint32_t>(state.researched.size());
            state.researched.push_back(index);
        }
        runWorkers(state, true);
        if (stopRaised(searcher)) return false;
        for (const uint32_t index : state.pending) {
            if (!state.exact[state.slot[index]].exact) return false;
        }

        const uint32_t searched = static_cast<uint32_t>(state.pending.size());
        auto inherits = [&state, depth](uint32_t index) {
            const ExactLines& lines = state.exact[state.slot[index]];
            const uint32_t first = state.results[index].firstWritten;
            return std::find(lines.moves + first, lines.moves + depth, UNWRITTEN) !=
                   lines.moves + depth;
        };
        if (std::any_of(state.pending.begin(), state.pending.end(), inherits)) {
            // Replayed again, the tags now record what stood before these subtrees.
            const bool replayed = replayTags(state, searcher);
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
    }
    return true;
}

bool SplitSearch::split(SplitWorkers& state, Searcher& searcher, bool& kingCaptured,
                        int32_t& result) {
    for (const std::unique_ptr<Worker>& worker : state.workers) {
        if (!copyPosition(searcher, worker->searcher)) return false;
    }
    runWorkers(state, false);
    result = 0;
    if (stopRaised(searcher)) {
        searcher.m_stopped = true;
        return true;
    }
    if (state.subtrees > MAX_SUBTREES) return false;

    const uint32_t depth = searcher.m_maxDepth;
    // The replays change what they must give back: the tagging one runs first and
    // the exact one starts from the same state.
    const SearchSnapshot saved(searcher);
    const QuietLog quiet(searcher.m_position);
    state.pending.clear();
    state.researched.clear();
    bool exact = replayTags(state, searcher);
    // The subtrees whose entries reach the best lines, the chosen line and the final
    // line arrays.
    for (uint32_t i = 0; exact && i < searcher.m_nBestLines; ++i) {
        const SearchLine& line = *searcher.m_bestLines[i];
        for (uint32_t e = state.splitPly; e < line.length && exact; ++e)
            exact = need(state, line.moves[e]);
    }
    const SearchLine& chosen = searcher.m_chosenLine;
    for (uint32_t e = state.splitPly; e < chosen.length && exact; ++e)
        exact = need(state, chosen.moves[e]);
    for (uint32_t e = state.splitPly; e < depth && exact; ++e)
        exact = need(state, searcher.m_pvMoves[e]);
    saved.restore(searcher);

    exact = exact && searchExactly(state, searcher, saved);
    const bool stopped = searcher.m_stopped || stopRaised(searcher);
    if (exact && !stopped) {
        ReplayHook writing(state, false);
        searcher.m_subtreeHook = &writing;
        result = searcher.searchPlain(kingCaptured);
        searcher.m_subtreeHook = nullptr;
    }
    searcher.m_stopped = searcher.m_stopped || stopped;
    searcher.m_splitReport.researched = static_cast<uint32_t>(state.researched.size());
    for (const uint32_t index : state.researched)
        state.slot[index] = NO_SLOT;
    return exact || stopped;
}

bool SplitSearch::run(Searcher& searcher, bool& kingCaptured, int32_t& result) {
    searcher.m_splitReport = SplitReport{};
    SplitWorkers* const state = searcher.workers();
    if (state == nullptr) return false;
    const uint32_t threads = state->pool.size();
    const uint32_t depth = searcher.m_maxDepth;
    // A move budget stops the walk at a point of its own order, which only one
    // thread keeps.
    if (searcher.m_searchPly != 0 || depth < SMALLEST_DEPTH ||
        searcher.m_nBestLines > BEST_LINE_COUNT || searcher.hasMoveBudget()) {
        return false;
    }

    Shape shape;
    {
        const QuietLog quiet(searcher.m_position);
        shape = measure(searcher);
    }
    if (shape.rootMoves == 0) return false;
    const double branching =
        static_cast<double>(shape.secondPlyNodes) / static_cast<double>(shape.rootMoves);
    const double estimate =
        static_cast<double>(shape.secondPlyNodes) * std::pow(branching, depth - 2);
    if (estimate < static_cast<double>(parallelMinimumMoves())) return false;

    state->splitPly = splitPlyFor(shape, threads, depth);
    if (!split(*state, searcher, kingCaptured, result)) return false;
    searcher.m_splitReport.threads = threads;
    searcher.m_splitReport.splitPly = state->splitPly;
    searcher.m_splitReport.subtrees = state->subtrees;
    return true;
}

void SplitWorkersRelease::operator()(SplitWorkers* workers) const {
    delete workers;
}

void Searcher::setThreads(uint32_t threads) {
    const uint32_t count = threads > MAX_SEARCH_THREADS ? MAX_SEARCH_THREADS : threads;
    if (count == this->threads()) return;
    m_workers.reset(count > 1 ? new SplitWorkers(count) : nullptr);
}

uint32_t Searcher::threads() const {
    return m_workers ? m_workers->pool.size() : 1;
}
