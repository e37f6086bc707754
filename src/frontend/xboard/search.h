#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "search/engine.h"

// The xboard handler's calls into the search, all of them: the engine's move in a
// game and one depth of analysis. Each searches the position on the engine's board for the
// side to move there. With `post` on, a completed search
// sends its thinking line, "ply score time nodes pv": the depth, the score for the
// side to move (search_score.h), centiseconds, the work done (the moves the search
// generated and the table entries it used) and the chosen move's line in
// coordinates. The log's thinking keeps the moves considered, the whole tree's. A
// game's move is searched by the engine's own rule, analysis by the leaf rule, which
// sees mates.

using XboardClock = std::chrono::steady_clock;

enum class SearchEnd {
    Found,    // the search ran to its end and chose a move
    NoMove,   // the side to move has no move: the game is over
    Stopped,  // a stop flag cut it short; the board is as it was
};

// The engine's move, searched to the board's depth and made on the board, its
// thinking written to the log; its thinking line goes out before the caller sends
// the move. Whatever stop flag the board has set stops it.
SearchEnd searchEngineMove(Engine& engine, bool post);

// After the interface's Move Now ("?") cut the engine's search short: the best of
// the root moves it had searched, or the first it searches when it had ended none,
// made on the board, the thinking so far written to the log with a word that it was
// cut short. Stopped, with the board as it was, when there is no move to make.
SearchEnd playMoveNow(Engine& engine);

// The full search of one depth for analysis, no move made: the board and its depth
// setting are left as found. `work` receives the work it did. `stop` cuts it short at
// any time.
SearchEnd searchAnalysisDepth(Engine& engine, uint32_t depth, const std::atomic<bool>* stop,
                              uint64_t& work);

// After a completed depth of an analysis that began at `start` and has done `work`
// by now: with `post`, its thinking line; then its thinking in the log.
void reportAnalysisDepth(Engine& engine, uint32_t depth, XboardClock::time_point start,
                         uint64_t work, bool post);

// Centiseconds, the unit of the protocol's times, from `start` to `end`.
int64_t centisecondsBetween(XboardClock::time_point start, XboardClock::time_point end);
