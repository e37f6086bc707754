/*
 * Runs the searches and turns their outcome into a SearchEnd and, with `post`, a thinking line.
 * searchEngineMove leaves its move on the board; when it was stopped, playMoveNow can still pick a
 * move from what the same searcher holds, so no other search may come between them. In the same
 * way reportAnalysisDepth reads the line that searchAnalysisDepth has just left in the searcher.
 */
#include "frontend/xboard/search.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "board/move_text.h"
#include "frontend/protocol_limits.h"
#include "frontend/protocol_output.h"
#include "frontend/search_score.h"
#include "rules/full_rules.h"
#include "search/principal_line.h"

namespace {

// The line's moves from `first` on, as far as they are real continuations from the
// board; `real` counts the moves before `first` too.
struct ShownLine {
    std::string text;
    RealLine real;
};

ShownLine shownLine(const Position& board, const SearchLine& line, uint32_t first) {
    SearchLine rest;
    for (uint32_t i = first; i < line.length; ++i)
        rest.moves[rest.length++] = line.moves[i];
    // The moves are shifted to start at index 0 because realLine follows them from `board`, where
    // those before `first` are already made.
    ShownLine shown{"", realLine(board, rest)};
    for (uint32_t i = 0; i < shown.real.length; ++i) {
        // The blank goes before each move, so the text joins straight on to the node count and an
        // empty line adds nothing.
        shown.text += ' ';
        shown.text += moveToText(rest.moves[i], false).c_str();
    }
    // With `first` 1 and three real continuations this gives 4, matching the whole chosen line
    // that the score is taken from.
    shown.real.length += first;
    return shown;
}

void sendThinkingLine(FILE* log, const Searcher& searcher, uint32_t depth, int64_t centiseconds,
                      uint64_t nodes, const ShownLine& pv) {
    const ShownScore score = shownScore(searcher.chosenLine(), searcher.rule(), pv.real);
    char head[REPLY_BUFFER_SIZE];
    std::snprintf(head, sizeof head, "%u %d %" PRId64 " %" PRIu64, depth, xboardScore(score),
                  centiseconds, nodes);
    // Only the numbers pass through the fixed buffer; the moves, of any length, are joined as a
    // string.
    sendLine(log, (head + pv.text + "\n").c_str());
}

}  // namespace

int64_t centisecondsBetween(XboardClock::time_point start, XboardClock::time_point end) {
    using Centiseconds = std::chrono::duration<int64_t, std::centi>;
    // The cast drops the fraction: 1239 ms gives 123.
    return std::chrono::duration_cast<Centiseconds>(end - start).count();
}

SearchEnd searchEngineMove(Engine& engine, bool post) {
    const XboardClock::time_point start = XboardClock::now();
    Searcher& searcher = engine.searcher();
    // Set on every call, since an analysis leaves the same searcher on the leaf rule.
    searcher.setRule(SearchRule::LINE_SUM);
    engine.think();
    if (searcher.wasStopped()) return SearchEnd::Stopped;
    if (engine.isGameOver()) return SearchEnd::NoMove;
    if (post) {
        // The move is on the board already: its line goes on from the reply's position.
        ShownLine pv = shownLine(engine.position(), searcher.chosenLine(), 1);
        pv.text = std::string(" ") + engine.getMoveText() + pv.text;
        sendThinkingLine(engine.log(), searcher, engine.getMaxDepth(),
                         centisecondsBetween(start, XboardClock::now()), searcher.work(), pv);
    }
    return SearchEnd::Found;
}

namespace {

// The first root move the search takes that it may play: its generators' order, the
// order of the legal moves' list.
MoveWord firstPlayableMove(Engine& engine) {
    LegalMoves legal;
    listLegalMoves(engine.position(), engine.position().whiteToMove(), legal);
    for (int32_t i = 0; i < legal.count; ++i) {
        if (!engine.searcher().refusedAtRoot(legal.moves[i])) return legal.moves[i];
    }
    return 0;
}

}  // namespace

SearchEnd playMoveNow(Engine& engine) {
    Searcher& searcher = engine.searcher();
    MoveWord move = searcher.bestRootMoveSoFar();
    // Zero stands for no move, here and in firstPlayableMove.
    if (move == 0) move = firstPlayableMove(engine);
    if (move == 0) return SearchEnd::Stopped;
    searcher.playChosenMove(move);
    if (engine.position().m_log != nullptr) searcher.writeCutThinking();
    return SearchEnd::Found;
}

SearchEnd searchAnalysisDepth(Engine& engine, uint32_t depth, const std::atomic<bool>* stop,
                              uint64_t& work) {
    Searcher& searcher = engine.searcher();
    const uint32_t gameDepth = searcher.getMaxDepth();
    searcher.setMaxDepth(static_cast<int32_t>(depth));
    searcher.setRule(SearchRule::LEAF);
    searcher.setStopFlag(stop);
    searcher.chooseMove(Searcher::tieBreakSeed());
    // The flag belongs to the caller, so the searcher lets go of it, and the game's depth is put
    // back, before any of the returns below.
    searcher.setStopFlag(nullptr);
    searcher.setMaxDepth(static_cast<int32_t>(gameDepth));
    if (searcher.wasStopped()) return SearchEnd::Stopped;
    if (engine.isGameOver()) return SearchEnd::NoMove;
    // Written only for a completed depth; otherwise the caller's value stays.
    work = searcher.work();
    return SearchEnd::Found;
}

void reportAnalysisDepth(Engine& engine, uint32_t depth, XboardClock::time_point start,
                         uint64_t work, bool post) {
    // Held until the function returns, so both outputs go out under one hold while the input
    // reader's thread may be answering a ping.
    const auto hold = holdProtocolOutput();
    const Searcher& searcher = engine.searcher();
    if (post) {
        sendThinkingLine(engine.log(), searcher, depth,
                         centisecondsBetween(start, XboardClock::now()), work,
                         shownLine(engine.position(), searcher.chosenLine(), 0));
    }
    if (engine.position().m_log != nullptr) searcher.writeThinking();
}
