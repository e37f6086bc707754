#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "frontend/input_reader.h"
#include "frontend/xboard/search.h"
#include "search/engine.h"
#include "search/root_progress.h"

// Analyze mode's search: depth 1, 2, ... up to the deepest depth the engine allows,
// each the full exhaustive search of the position on the board, none of them making
// a move. It runs while the interface is silent: the input reader's hook hears each
// line as it arrives, answers at once the ones the handler can answer during a search
// (the status request, ping), and stops the search for any other, which then waits
// in the queue for the handler, in order.

// How far the analysis has come, for the status line. Written by the searching
// thread, read by the input reader's thread too.
class AnalysisStatus {
  public:
    void begin(XboardClock::time_point start);
    void depthStarted(uint32_t depth);
    void depthDone(uint64_t work);
    void end();

    // "stat01: time nodes ply mvleft mvtot mvname": centiseconds and work of the
    // completed depths since the analysis began, the depth being searched, the root
    // moves still to search at it and their total, and the root move being searched.
    // The root move comes from `progress`, the analysing searcher's; `log` is the
    // engine's protocol log.
    void send(FILE* log, const RootProgress& progress) const;

  private:
    using Ticks = XboardClock::rep;
    std::atomic<Ticks> m_start{0};
    std::atomic<Ticks> m_end{0};  // the moment it ended; 0 while it runs
    std::atomic<uint64_t> m_work{0};
    std::atomic<uint32_t> m_depth{0};
    // What a search of depth 1 does: the moves the root takes at every depth.
    std::atomic<uint64_t> m_rootMoves{0};
};

// Given each whole line that arrives during the search before any other is left for
// the handler; true when it has answered the line, which then never reaches the queue.
using AnswerAtOnce = std::function<bool(const char* line)>;

// Analyses for the side to move until every depth is searched, the side to move
// has no move, or a line (or the end of input) stops it. True in the first two
// cases: the analysis is complete.
bool runAnalysis(Engine& engine, InputReader& input, bool post, AnalysisStatus& status,
                 const AnswerAtOnce& answer);
