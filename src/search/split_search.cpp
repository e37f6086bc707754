#include "search/split_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "board/engine_check.h"
#include "movegen/movegen.h"
#include "search/search_threads.h"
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

struct SubtreeResult {
    int32_t value = 0;
    uint32_t draws = 0;
    int64_t moves = 0;
    bool kingCaptured = false;
    // The first line entry it writes: a node with candidates writes the entries
    // from its own ply on, so the subtree writes those from the ply of its first
    // node with candidates, whatever the draws. MAX_LINE when it writes none.
    uint32_t firstWritten = MAX_LINE;

    bool operator==(const SubtreeResult& o) const {
        return value == o.value && draws == o.draws && moves == o.moves &&
               kingCaptured == o.kingCaptured && firstWritten == o.firstWritten;
    }
};

struct ExactLines {
    MoveWord moves[MAX_LINE];
    int32_t scores[MAX_LINE];
    // The tags the subtree's entries replaced, entry by entry: where an entry it
    // left unwritten comes from.
    MoveWord before[MAX_LINE];
    // False when the walk could not vouch for its lines (TreeWalk::exact).
    bool exact = true;
};

std::mutex g_searchMutex;  // one parallel search at a time; others run on one thread
SplitSearch::Report g_report;

// The board's diagnostics stream is closed while the parallel search makes its
// moves: the walk it stands for writes nothing.
class QuietLog {
  public:
    explicit QuietLog(ChessBoard& board) : m_board(board), m_log(board.m_log) {
        board.setLogFile(nullptr);
    }
    ~QuietLog() { m_board.setLogFile(m_log); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

  private:
    ChessBoard& m_board;
    FILE* m_log;
};

}  // namespace

// The workers, their boards and the room for one search's results, made once for
// a thread count and kept.
struct SplitSearch::State {
    explicit State(uint32_t threads)
        : pool(threads),
          results(MAX_SUBTREES),
          start(MAX_SUBTREES),
          slot(MAX_SUBTREES, NO_SLOT),
          exact(MAX_EXACT) {
        for (uint32_t w = 0; w < threads; ++w) {
            boards.push_back(std::make_unique<ChessBoard>());
            boards.back()->newGame();
        }
        pending.reserve(MAX_EXACT);
        researched.reserve(MAX_EXACT);
    }

    WorkerPool pool;
    std::vector<std::unique_ptr<ChessBoard>> boards;
    std::vector<SubtreeResult> results;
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

// What the replays change and must give back: the tagging replay runs first and
// the exact one starts from the same state.
struct SplitSearch::SavedResults {
    explicit SavedResults(const ChessBoard& board)
        : random(board.m_random.state()),
          moves(board.m_movesConsidered),
          gameOver(board.m_gameOver) {
        std::copy(board.m_pvMoves, board.m_pvMoves + MAX_LINE, pvMoves);
        std::copy(board.m_pvScores, board.m_pvScores + MAX_LINE, pvScores);
        for (uint32_t i = 0; i < board.m_nBestLines; ++i) {
            order[i] = board.m_bestLines[i];
            lines[i] = *board.m_bestLines[i];
        }
    }
    void restore(ChessBoard& board) const {
        board.m_random.seed(random);
        board.m_movesConsidered = moves;
        board.m_gameOver = gameOver;
        std::copy(pvMoves, pvMoves + MAX_LINE, board.m_pvMoves);
        std::copy(pvScores, pvScores + MAX_LINE, board.m_pvScores);
        for (uint32_t i = 0; i < board.m_nBestLines; ++i) {
            board.m_bestLines[i] = order[i];
            *order[i] = lines[i];
        }
    }

    uint32_t random;
    int64_t moves;
    bool gameOver;
    MoveWord pvMoves[MAX_LINE];
    int32_t pvScores[MAX_LINE];
    SearchLine* order[BEST_LINE_COUNT];
    SearchLine lines[BEST_LINE_COUNT];
};

namespace {

// One subtree on a worker's board, which has reached it: searched by the fast walk
// from `seed`, its own line entries copied to `lines` when given.
SubtreeResult searchSubtree(ChessBoard& board, uint32_t seed, ExactLines* lines) {
    const uint32_t split = board.m_searchPly;
    const uint32_t depth = board.m_maxDepth;
    for (uint32_t i = split; i < depth; ++i)
        board.m_pvMoves[i] = UNWRITTEN;
    board.m_random.seed(seed);
    const int64_t before = board.m_movesConsidered;
    SubtreeResult result;
    TreeWalk walk(board);
    result.value = walk.run(result.kingCaptured);
    result.moves = board.m_movesConsidered - before;
    result.draws = TieBreakRandom::stepsBetween(seed, board.m_random.state());
    result.firstWritten = walk.firstWritten();
    if (lines != nullptr) {
        std::copy(board.m_pvMoves + split, board.m_pvMoves + depth, lines->moves + split);
        std::copy(board.m_pvScores + split, board.m_pvScores + depth, lines->scores + split);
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
    WorkerHook(State& state, bool exact)
        : SubtreeHook(state.splitPly), m_state(state), m_exact(exact), m_claim(claim()) {}

    int32_t subtree(ChessBoard& board, bool&) override {
        const uint32_t index = m_visited++;
        if (index != held() || index >= MAX_SUBTREES) return 0;
        if (m_exact) {
            ExactLines& lines = m_state.exact[m_state.slot[index]];
            const SubtreeResult result = searchSubtree(board, m_state.start[index], &lines);
            SPLIT_CHECK(board.m_stopped || result == m_state.results[index],
                        "a subtree's result is the same from every seed");
        } else {
            m_state.results[index] = searchSubtree(board, ANY_SEED, nullptr);
        }
        m_claim = claim();
        // With nothing more to search exactly, the walk ends: the board's stopped
        // state unwinds it.
        if (idle()) board.m_stopped = true;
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

    State& m_state;
    const bool m_exact;
    uint32_t m_claim;
    uint32_t m_visited = 0;
};

// The main thread's walk above the split, standing in the subtrees' results. The
// tagging replay records each subtree's start state and tags its line entries;
// the exact one writes the exact entries of the subtrees searched again.
class SplitSearch::ReplayHook final : public SubtreeHook {
  public:
    ReplayHook(State& state, bool tagging)
        : SubtreeHook(state.splitPly), m_state(state), m_tagging(tagging) {}

    int32_t subtree(ChessBoard& board, bool& kingCaptured) override {
        const uint32_t index = m_visited++;
        const SubtreeResult& result = m_state.results[index];
        const uint32_t state = board.m_random.state();
        if (m_tagging) m_state.start[index] = state;
        board.m_random.seed(TieBreakRandom::jump(state, result.draws));
        board.m_movesConsidered += result.moves;
        if (result.kingCaptured) kingCaptured = true;
        m_tagging ? tag(board, index, result.firstWritten) : write(board, index);
        return result.value;
    }

  private:
    void tag(ChessBoard& board, uint32_t index, uint32_t first) const {
        const uint32_t slot = m_state.slot[index];
        for (uint32_t i = first; i < board.m_maxDepth; ++i) {
            if (slot != NO_SLOT) m_state.exact[slot].before[i] = board.m_pvMoves[i];
            board.m_pvMoves[i] = index + 1;
        }
    }
    void write(ChessBoard& board, uint32_t index) const {
        if (m_state.slot[index] == NO_SLOT) return;
        const ExactLines& lines = m_state.exact[m_state.slot[index]];
        for (uint32_t i = ply(); i < board.m_maxDepth; ++i) {
            if (lines.moves[i] == UNWRITTEN) continue;
            board.m_pvMoves[i] = lines.moves[i];
            board.m_pvScores[i] = lines.scores[i];
        }
    }

    State& m_state;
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
SplitSearch::Shape SplitSearch::measure(ChessBoard& board) {
    Shape shape;
    const bool white = board.m_gamePly % 2 == 0;
    ChessPiece* const side = white ? board.m_whitePieces : board.m_blackPieces;
    const ChessPiece* const other = white ? board.m_blackPieces : board.m_whitePieces;
    int32_t entries[MAX_DESTINATIONS];
    for (int32_t index = 0; index < PIECES_PER_SIDE; ++index) {
        ChessPiece& piece = side[index];
        if (!piece.m_alive) continue;
        const int32_t count = moveGenerators[piece.m_type](piece, board.m_board, entries);
        shape.rootMoves += count;
        for (int32_t e = 0; e < count; ++e) {
            MoveWord move = makeMoveWord(piece.m_curPos, entries[e]);
            bool kingCaptured = false;
            if (board.forwardMove(move, kingCaptured) < 0) continue;
            int32_t replies[MAX_DESTINATIONS];
            for (int32_t r = 0; r < PIECES_PER_SIDE; ++r) {
                if (!other[r].m_alive) continue;
                shape.secondPlyNodes +=
                    moveGenerators[other[r].m_type](other[r], board.m_board, replies);
            }
            board.reverseMove(move);
        }
    }
    return shape;
}

// The worker's own copy of the position, its pieces in its own records.
bool SplitSearch::copyPosition(const ChessBoard& from, ChessBoard& to) {
    auto mapped = [&from, &to](const ChessPiece* piece, ChessPiece*& copy) {
        const ptrdiff_t white = piece - from.m_whitePieces;
        const ptrdiff_t black = piece - from.m_blackPieces;
        if (piece == nullptr) {
            copy = nullptr;
        } else if (white >= 0 && white < PIECES_PER_SIDE) {
            copy = to.m_whitePieces + white;
        } else if (black >= 0 && black < PIECES_PER_SIDE) {
            copy = to.m_blackPieces + black;
        } else {
            return false;
        }
        return true;
    };
    for (Square square = 0; square < SQUARE_COUNT; ++square) {
        if (!mapped(from.m_board[square], to.m_board[square])) return false;
    }
    for (uint32_t i = 0; i < JAIL_SIZE; ++i) {
        if (!mapped(from.m_jail[i], to.m_jail[i])) return false;
    }
    to.m_progressNotes = from.m_progressNotes;
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        to.m_whitePieces[i] = from.m_whitePieces[i];
        to.m_whitePieces[i].m_pDimension = &to.m_dimension;
        to.m_blackPieces[i] = from.m_blackPieces[i];
        to.m_blackPieces[i].m_pDimension = &to.m_dimension;
    }
    to.m_dimension = from.m_dimension;
    to.m_maxDepth = from.m_maxDepth;
    to.m_gamePly = from.m_gamePly;
    to.m_whiteToMove = from.m_whiteToMove;
    to.m_moveSerial = from.m_moveSerial;
    to.m_log = nullptr;
    to.m_stopFlag = from.m_stopFlag;
    return true;
}

// The plain search from the root with `hook` below the split.
void SplitSearch::walkAbove(ChessBoard& board, SubtreeHook& hook) {
    board.m_stopped = false;
    board.m_searchPly = 0;
    board.m_gameOver = false;
    board.m_subtreeHook = &hook;
    bool kingCaptured = false;
    board.searchPlain(kingCaptured);
    board.m_subtreeHook = nullptr;
}

// Every worker walks the plies above the split on its own board.
void SplitSearch::runWorkers(State& state, bool exact) {
    state.exactPhase = exact;
    state.nextClaim.store(0, std::memory_order_relaxed);
    state.pool.runOnAll(
        [](void* context, uint32_t worker) {
            State& s = *static_cast<State*>(context);
            WorkerHook hook(s, s.exactPhase);
            if (!hook.idle()) walkAbove(*s.boards[worker], hook);
            if (worker == 0 && !s.exactPhase) s.subtrees = hook.visited();
        },
        &state);
}

// The workers' walks unwind once the flag is up, leaving results unfinished.
bool SplitSearch::stopRaised(const ChessBoard& board) {
    return board.m_stopFlag != nullptr && board.m_stopFlag->load(std::memory_order_relaxed);
}

// Adds the subtree a tag names to those to search exactly. False when there are
// too many.
bool SplitSearch::need(State& state, MoveWord tag) {
    if (tag == INITIAL_TAG || state.slot[tag - 1] != NO_SLOT) return true;
    if (state.pending.size() == state.pending.capacity()) return false;
    state.pending.push_back(tag - 1);
    return true;
}

// The replay with tags for line entries, on the main board; the caller reads the
// tags and restores the board's results. False when the search was stopped.
bool SplitSearch::replayTags(State& state, ChessBoard& board) {
    for (uint32_t i = 0; i < board.m_nBestLines; ++i)
        board.m_bestLines[i]->length = 0;  // so the lines the replay writes show
    for (uint32_t i = state.splitPly; i < board.m_maxDepth; ++i)
        board.m_pvMoves[i] = INITIAL_TAG;
    ReplayHook tagging(state, true);
    bool ignored = false;
    board.m_subtreeHook = &tagging;
    board.searchPlain(ignored);
    board.m_subtreeHook = nullptr;
    return !board.m_stopped;
}

// Searches the pending subtrees from their exact starts, and then those whose
// entries stood where these left entries of theirs unwritten. False when there are
// too many or the search was stopped.
bool SplitSearch::searchExactly(State& state, ChessBoard& board, const SavedResults& saved) {
    const uint32_t depth = board.m_maxDepth;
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
        if (stopRaised(board)) return false;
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
            const bool replayed = replayTags(state, board);
            saved.restore(board);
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

bool SplitSearch::split(State& state, ChessBoard& board, bool& kingCaptured, int32_t& result) {
    for (const std::unique_ptr<ChessBoard>& worker : state.boards) {
        if (!copyPosition(board, *worker)) return false;
    }
    runWorkers(state, false);
    result = 0;
    if (stopRaised(board)) {
        board.m_stopped = true;
        return true;
    }
    if (state.subtrees > MAX_SUBTREES) return false;

    const uint32_t depth = board.m_maxDepth;
    const SavedResults saved(board);
    const QuietLog quiet(board);
    state.pending.clear();
    state.researched.clear();
    bool exact = replayTags(state, board);
    // The subtrees whose entries reach the best lines and the final line arrays.
    for (uint32_t i = 0; exact && i < board.m_nBestLines; ++i) {
        const SearchLine& line = *board.m_bestLines[i];
        for (uint32_t e = state.splitPly; e < line.length && exact; ++e)
            exact = need(state, line.moves[e]);
    }
    for (uint32_t e = state.splitPly; e < depth && exact; ++e)
        exact = need(state, board.m_pvMoves[e]);
    saved.restore(board);

    exact = exact && searchExactly(state, board, saved);
    const bool stopped = board.m_stopped || stopRaised(board);
    if (exact && !stopped) {
        ReplayHook writing(state, false);
        board.m_subtreeHook = &writing;
        result = board.searchPlain(kingCaptured);
        board.m_subtreeHook = nullptr;
    }
    board.m_stopped = board.m_stopped || stopped;
    g_report.researched = static_cast<uint32_t>(state.researched.size());
    for (const uint32_t index : state.researched)
        state.slot[index] = NO_SLOT;
    return exact || stopped;
}

bool SplitSearch::run(ChessBoard& board, bool& kingCaptured, int32_t& result) {
    std::unique_lock<std::mutex> lock(g_searchMutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    g_report = Report{};
    const uint32_t threads = searchThreads();
    const uint32_t depth = board.m_maxDepth;
    // A move budget stops the walk at a point of its own order, which only one
    // thread keeps.
    if (threads < 2 || board.m_searchPly != 0 || depth < SMALLEST_DEPTH ||
        board.m_nBestLines > BEST_LINE_COUNT || board.m_moveBudget != ChessBoard::NO_MOVE_BUDGET) {
        return false;
    }

    Shape shape;
    {
        const QuietLog quiet(board);
        shape = measure(board);
    }
    if (shape.rootMoves == 0) return false;
    const double branching =
        static_cast<double>(shape.secondPlyNodes) / static_cast<double>(shape.rootMoves);
    const double estimate =
        static_cast<double>(shape.secondPlyNodes) * std::pow(branching, depth - 2);
    if (estimate < static_cast<double>(parallelMinimumMoves())) return false;

    State* const state = stateFor(threads);
    state->splitPly = splitPlyFor(shape, threads, depth);
    if (!split(*state, board, kingCaptured, result)) return false;
    g_report.threads = threads;
    g_report.splitPly = state->splitPly;
    g_report.subtrees = state->subtrees;
    return true;
}

// Made once for a thread count, before any search needs them, and kept.
SplitSearch::State* SplitSearch::stateFor(uint32_t threads) {
    static State* state = nullptr;
    if (threads < 2 || (state != nullptr && state->boards.size() == threads)) return state;
    delete state;
    state = new State(threads);
    return state;
}

// Skipped while a search, or the making of the workers' own boards, holds the lock:
// the next search then makes them.
void SplitSearch::prepare() {
    const std::unique_lock<std::mutex> lock(g_searchMutex, std::try_to_lock);
    if (lock.owns_lock()) stateFor(searchThreads());
}

SplitSearch::Report SplitSearch::lastReport() {
    std::lock_guard<std::mutex> lock(g_searchMutex);
    return g_report;
}
