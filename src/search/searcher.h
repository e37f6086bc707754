#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "board/move_word.h"
#include "board/position.h"
#include "board/root_restriction.h"
#include "platform/host_turns.h"
#include "search/move_count.h"
#include "search/root_progress.h"
#include "search/search_line.h"
#include "search/search_rule.h"
#include "search/search_state.h"
#include "search/split_report.h"

class TranspositionTable;
struct SplitWorkers;
// The parallel search makes and destroys a searcher's workers (split_search.cpp).
struct SplitWorkersRelease {
    void operator()(SplitWorkers* workers) const;
};

constexpr uint32_t BEST_LINE_COUNT = 8;
// setMaxDepth keeps the depth within 1..MAX_DEPTH, so a line always fits MAX_LINE.
constexpr uint32_t MAX_DEPTH = MAX_LINE - 1;

// Everything a search of one position needs and produces: its settings, the line
// arrays, the best lines and the chosen line, the tie-break random generator, the
// counters, the stop flag and move budget, the root restriction and progress, and
// the workers of a parallel search. It works on the position it was made for and
// keeps its subtrees in the table it was given, neither of which it owns; both
// outlive it.
//
// Its state is its own (search_state.h): the interfaces and the tests go through
// the operations below, and only the walks that make up a search reach the state.
class Searcher : private SearchState {
  public:
    Searcher(Position& position, TranspositionTable& table);
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Settings and results.
    uint32_t getMaxDepth() const { return m_maxDepth; }
    void setMaxDepth(int32_t n);
    const char* getMoveText() const { return m_moveText; }
    int32_t allocBestLines(uint32_t count);
    void resetBestLines();

    // The threads a search may use, the calling one included (split_search.cpp). Makes
    // the workers for that count at once, so that no search allocates them; 1 (as a
    // searcher starts) keeps every search on the calling thread. Counts above
    // MAX_SEARCH_THREADS are cut to it. Not while a search runs. threads() tells
    // how many there are: fewer than asked for when the system refused some.
    void setThreads(uint32_t threads);
    uint32_t threads() const;

    // The engine's own move (think.cpp): searched, made and recorded on the
    // position, its text kept, the thinking written.
    int32_t think();
    // The seed think draws its tie-breaks from: the clock, so calls within the same
    // second draw alike; a fixed one in fuzz builds, so that a finding repeats.
    static uint32_t tieBreakSeed();
    // As think, with the tie-break draws seeded by the caller, so a search repeats.
    int32_t thinkSeeded(uint32_t seed);
    // The state every root search starts from: the tie-break seed, cleared counters
    // and flags, the side to move from the ply, reset best lines.
    void prepareSearch(uint32_t seed);
    // think's search without its move: the chosen move is returned and not made, the
    // best lines and the count stay for the caller, and nothing is written. 0, and
    // isGameOver true, when there is no move.
    MoveWord chooseMove(uint32_t seed);
    // The thinking output of the last search on the diagnostics stream.
    void writeThinking() const;
    // After a search the interface cut short to have a move at once: the best of
    // the root moves whose search ended (0 when none did), and the thinking so far
    // with a line that says it was cut short.
    MoveWord bestRootMoveSoFar() const;
    void writeCutThinking() const;
    // Makes the move on the position and keeps its text, as think does.
    void playChosenMove(MoveWord move);
    // The line of the move the last search chose (length 0 when it found none). The
    // best lines rank equal values newest first, while the tie rule may choose an
    // older one, which can even have fallen out of them.
    const SearchLine& chosenLine() const { return m_chosenLine; }
    // The minimax from m_searchPly (search.cpp): the chosen move at the root, the
    // node's value below it.
    int32_t search(bool& kingCaptured);
    // How the searches value lines (see SearchRule).
    void setRule(SearchRule rule) { m_rule = rule; }
    SearchRule rule() const { return m_rule; }
    // The best lines of the last search, best first: bestLineCount() of them, the
    // ones without a root move empty.
    uint32_t bestLineCount() const { return m_nBestLines; }
    const SearchLine& bestLine(uint32_t rank) const { return *m_bestLines[rank]; }
    // The last search's exhaustive count, and the work it did (see m_work).
    MoveCount movesConsidered() const { return m_movesConsidered; }
    uint64_t work() const { return m_work; }
    // Which root move the running search is on; read from any thread.
    const RootProgress& rootProgress() const { return m_rootProgress; }
    // The root moves every search may choose from until the next call; an empty
    // restriction allows all of them.
    void restrictRoot(const RootRestriction& allowed) { m_rootRestriction = allowed; }
    const RootRestriction& rootRestriction() const { return m_rootRestriction; }
    // What the last search's parallel split did, for the benchmark and the tests.
    const SplitReport& splitReport() const { return m_splitReport; }
    // The table every walk of this searcher and of its workers shares.
    TranspositionTable& table() const { return m_table; }
    // The workers of a parallel search; null on one thread.
    SplitWorkers* workers() const { return m_workers.get(); }

    // Stopping a search from another thread. While *flag reads true the search
    // unwinds, taking back every move it made: the board, pieces, jail and move
    // serial are as before, the game is not over and think makes no move and
    // writes nothing. Lines and random state are then unspecified. Null (the
    // default) lets every search run to its end.
    void setStopFlag(const std::atomic<bool>* flag) { m_stopFlag = flag; }
    const std::atomic<bool>* stopFlag() const { return m_stopFlag; }
    // The last think or search was cut short by the stop flag or the move budget.
    bool wasStopped() const { return m_stopped; }
    // The last think or search found no move for the side to move: the game is over.
    // The next search, not a take-back or a set-up, clears it.
    bool isGameOver() const { return m_gameOver; }
    // A search that has considered this many moves stops as if the stop flag were
    // set, at the same points: so deep searches can be cut short at a place that
    // repeats, as the fuzz targets need. 0 (the default): no budget.
    void setMoveBudget(int64_t moves) {
        m_moveBudget = moves > 0 ? static_cast<uint64_t>(moves) : NO_MOVE_BUDGET;
    }
    bool hasMoveBudget() const { return m_moveBudget != NO_MOVE_BUDGET; }
    // True once the stop flag is set or the search, having considered `considered`
    // moves, has used up its budget; the search then unwinds. Where threads take
    // turns, the others may have theirs here.
    bool stopRequested(MoveCount considered) const {
        allowHostTurn();
        return (m_moveBudget != NO_MOVE_BUDGET && considered >= MoveCount(m_moveBudget)) ||
               (m_stopFlag != nullptr && m_stopFlag->load(std::memory_order_relaxed));
    }

    // The root filter every root search applies to every root move: the rules an
    // interface holds the engine's move to (interface_rules.h) and the root
    // restriction. True when the move may not be chosen.
    bool refusedAtRoot(MoveWord move) const;
    // The root keeps its own line, the chosen move's, which it copies nowhere else:
    // for the walks of a search, the tests' reference walk among them.
    void keepChosenLine(int32_t value, const MoveWord* moves, const int32_t* scores);
    // Searches run again without the table for that reason, since the searcher was
    // made: for the tests.
    uint64_t uncachedReruns() const { return m_uncachedReruns; }
    // The tie-break generator's state, so that a caller can tell whether two
    // searches drew alike.
    uint32_t tieBreakState() const { return m_random.state(); }

  private:
    // The walks that make up a search read and write the state as they go: the fast
    // walk, and the snapshot that lets a search run again from the same start. The
    // parallel split and the tests' reference walk come in through WalkAccess.
    friend class TreeWalk;
    friend struct SearchSnapshot;
    friend struct WalkAccess;

    // The search's own steps, for the walks that make up a search (tree_walk.h,
    // search_plain.cpp) and for nothing else (search_steps.cpp).
    // Material from the point of view of the side the search maximises for.
    int32_t material() const;
    // What a node below the root at `ply` without candidates is worth, `whiteMoves`
    // naming its side: nothing to the line sum, a mate or a draw to the leaf rule.
    int32_t noCandidateValue(uint32_t ply, bool whiteMoves, bool maximizing) const;
    // Keeps the root move among the best lines when it beats the last of them.
    void updateBestLines(MoveWord move, int32_t staticScore, int32_t value);
    // The search move by move through forwardMove and reverseMove, for the boards the
    // fast walk refuses (TreeWalk::suits) and for nothing else (search_plain.cpp).
    int32_t searchPlain(bool& kingCaptured);
    // The fast walk with the transposition table, or without it when the table
    // cannot vouch for the lines (search.cpp).
    int32_t walkExactly(bool& kingCaptured);

    // Not a count: the exhaustive count passes every 64-bit number.
    static constexpr uint64_t NO_MOVE_BUDGET = 0;

    void releaseBestLines();

    TranspositionTable& m_table;
    const std::atomic<bool>* m_stopFlag = nullptr;
    uint64_t m_moveBudget = NO_MOVE_BUDGET;
    // Null while the searcher runs on one thread.
    std::unique_ptr<SplitWorkers, SplitWorkersRelease> m_workers;
};
