#include "frontend/xboard/search.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "board/move_text.h"
#include "frontend/globals.h"
#include "frontend/ply_count.h"
#include "frontend/protocol_limits.h"
#include "frontend/protocol_output.h"
#include "frontend/search_score.h"
#include "search/principal_line.h"

namespace {

// The line's moves from `first` on, as far as they are real continuations from the
// board, whose side to move is the one `ply` names; `real` counts the moves before
// `first` too.
struct ShownLine {
    std::string text;
    RealLine real;
};

ShownLine shownLine(const SearchLine& line, uint32_t first, int32_t ply) {
    SearchLine rest;
    for (uint32_t i = first; i < line.length; ++i)
        rest.moves[rest.length++] = line.moves[i];
    const int32_t searched = g_board.m_gamePly;
    g_board.setPly(ply);
    ShownLine shown{"", realLine(g_board, rest)};
    g_board.setPly(searched);
    for (uint32_t i = 0; i < shown.real.length; ++i) {
        shown.text += ' ';
        shown.text += moveToText(rest.moves[i], false).c_str();
    }
    shown.real.length += first;
    return shown;
}

void sendThinkingLine(uint32_t depth, int64_t centiseconds, uint64_t nodes, const ShownLine& pv) {
    const ShownScore score = shownScore(g_board.chosenLine(), g_board.m_rule, pv.real);
    char head[REPLY_BUFFER_SIZE];
    std::snprintf(head, sizeof head, "%u %d %" PRId64 " %" PRIu64, depth, xboardScore(score),
                  centiseconds, nodes);
    sendLine((head + pv.text + "\n").c_str());
}

}  // namespace

int64_t centisecondsBetween(XboardClock::time_point start, XboardClock::time_point end) {
    using Centiseconds = std::chrono::duration<int64_t, std::centi>;
    return std::chrono::duration_cast<Centiseconds>(end - start).count();
}

SearchEnd searchEngineMove(int32_t ply, bool post) {
    const XboardClock::time_point start = XboardClock::now();
    g_board.setPly(ply);
    g_board.m_rule = SearchRule::LINE_SUM;
    g_board.think();
    if (g_board.wasStopped()) return SearchEnd::Stopped;
    if (g_board.isGameOver()) return SearchEnd::NoMove;
    if (post) {
        // The move is on the board already: its line goes on from the reply's position.
        ShownLine pv = shownLine(g_board.chosenLine(), 1, nextPly(ply));
        pv.text = std::string(" ") + g_board.getMoveText() + pv.text;
        sendThinkingLine(g_board.getMaxDepth(), centisecondsBetween(start, XboardClock::now()),
                         g_board.m_work, pv);
    }
    return SearchEnd::Found;
}

SearchEnd searchAnalysisDepth(int32_t ply, uint32_t depth, const std::atomic<bool>* stop,
                              uint64_t& work) {
    const uint32_t gameDepth = g_board.getMaxDepth();
    g_board.setPly(ply);
    g_board.setMaxDepth(static_cast<int32_t>(depth));
    g_board.m_rule = SearchRule::LEAF;
    g_board.setStopFlag(stop);
    g_board.chooseMove(ChessBoard::tieBreakSeed());
    g_board.setStopFlag(nullptr);
    g_board.setMaxDepth(static_cast<int32_t>(gameDepth));
    if (g_board.wasStopped()) return SearchEnd::Stopped;
    if (g_board.isGameOver()) return SearchEnd::NoMove;
    work = g_board.m_work;
    return SearchEnd::Found;
}

void reportAnalysisDepth(int32_t ply, uint32_t depth, XboardClock::time_point start, uint64_t work,
                         bool post) {
    const auto hold = holdProtocolOutput();
    if (post) {
        sendThinkingLine(depth, centisecondsBetween(start, XboardClock::now()), work,
                         shownLine(g_board.chosenLine(), 0, ply));
    }
    if (g_board.m_log != nullptr) g_board.writeThinking();
}
