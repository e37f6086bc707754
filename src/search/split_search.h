#pragma once

#include <cstdint>

#include "board/chessboard.h"

// The exhaustive search on several threads, with exactly the sequential walk's
// results: move, count, best lines, line arrays and random state.
//
// It rests on two facts. A subtree's value, king flag, move count and number of
// tie-break draws depend only on its position, never on the random state; only
// which tied move wins, and so the lines, depends on the draws. And the generator
// is linear, so the state after any number of draws is one jump.
//
// So the tree is split at a ply K (2, or 3 when that gives too few subtrees per
// thread, 1 at depth 3):
// 1. The workers search every subtree at ply K from an arbitrary seed, each on its
//    own copy of the position, and keep its value, flag, count and draws.
// 2. The main thread replays the plies above K with the plain search, in the walk's
//    order and with its root filter, tie draws and best lines, taking each
//    subtree's result and jumping the generator over its draws. Each subtree's
//    line entries are written as a tag naming it, so the replay tells which
//    subtrees' lines reach the best lines and the final line arrays, and each
//    subtree's exact start state falls out on the way.
// 3. The workers search those few subtrees again from their exact start states.
//    Entries such a subtree did not write itself (a node without candidates leaves
//    the line arrays as they were) come from the subtree whose lines stood there
//    before it, which is then searched exactly too.
// 4. The replay runs once more, now writing the exact lines of those subtrees.
class SplitSearch {
  public:
    // Searches from the root of a board the fast walk suits, when it is big enough
    // to gain from the threads; then returns true with `result` as search() would
    // give it. Otherwise returns false with the board untouched.
    static bool run(ChessBoard& board, bool& kingCaptured, int32_t& result);

    // Makes the workers for the thread count now set, unless they exist: called as
    // the engine object is made and as the thread count changes, so that no search
    // allocates them.
    static void prepare();

    // What the last parallel search did, for the benchmark and the tests.
    struct Report {
        uint32_t threads = 0;  // 0 when the last search ran on one thread
        uint32_t splitPly = 0;
        uint32_t subtrees = 0;
        uint32_t researched = 0;
    };
    static Report lastReport();

  private:
    struct State;
    struct Shape;
    struct SavedResults;
    class WorkerHook;
    class ReplayHook;

    static State* stateFor(uint32_t threads);
    static Shape measure(ChessBoard& board);
    static uint32_t splitPlyFor(const Shape& shape, uint32_t threads, uint32_t depth);
    static bool copyPosition(const ChessBoard& from, ChessBoard& to);
    static void walkAbove(ChessBoard& board, SubtreeHook& hook);
    static void runWorkers(State& state, bool exact);
    static bool stopRaised(const ChessBoard& board);
    static bool split(State& state, ChessBoard& board, bool& kingCaptured, int32_t& result);
    static bool need(State& state, MoveWord tag);
    static bool replayTags(State& state, ChessBoard& board);
    static bool searchExactly(State& state, ChessBoard& board, const SavedResults& saved);
};
