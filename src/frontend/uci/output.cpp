/*
 * Turns search results and command replies into UCI text lines. Replies with a fixed shape go
 * through sendUciFormatted, which fills a bounded buffer and passes it to sendUciLine; from there
 * sendLine writes the line and adds its newline. A depth report first puts the searcher's lines in
 * order, then builds one info line for each and sends it without the bounded buffer.
 */
#include "frontend/uci/output.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "board/move_text.h"
#include "frontend/protocol_output.h"
#include "frontend/search_score.h"
#include "search/principal_line.h"

void sendUciLine(FILE* log, const char* text) {
    sendLine(log, text, LineEnd::Added);
}

void sendUciFormatted(FILE* log, const char* format, ...) {
    char text[UCI_REPLY_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    sendUciLine(log, text);
}

namespace {

constexpr double MS_PER_SECOND = 1000.0;

// In floating point, so that no product overflows; below a millisecond the work
// counts as done in one.
uint64_t perSecond(uint64_t work, int64_t elapsedMs) {
    const double ms = static_cast<double>(elapsedMs > 0 ? elapsedMs : 1);
    // 3000 nodes in 20 ms give 3000 * 1000 / 20 = 150000 a second.
    return static_cast<uint64_t>(static_cast<double>(work) * MS_PER_SECOND / ms);
}

// "cp X", or "mate N" with N negative when the side to move is mated.
std::string uciScore(const ShownScore& score) {
    // A mateIn of 0 means no mate was found, so only then are the centipawns shown.
    if (score.mateIn != 0) return "mate " + std::to_string(score.mateIn);
    return "cp " + std::to_string(score.centipawns);
}

// Only the two squares are compared; whatever else the words hold is ignored.
bool sameMove(MoveWord a, MoveWord b) {
    return moveSrc(a) == moveSrc(b) && moveDst(a) == moveDst(b);
}

// The chosen move's line, then the other filled best lines in their order. Returns
// their count.
uint32_t orderLines(const Searcher& searcher, const SearchLine** order) {
    const SearchLine& chosen = searcher.chosenLine();
    // Without a chosen line nothing is listed, and sendDepthInfo then prints no line for this
    // depth.
    if (chosen.length == 0) return 0;
    uint32_t count = 0;
    order[count++] = &chosen;
    // The bound on count keeps the writes inside the caller's array, which has BEST_LINE_COUNT
    // places.
    for (uint32_t i = 0; i < searcher.bestLineCount() && count < BEST_LINE_COUNT; ++i) {
        const SearchLine* line = &searcher.bestLine(i);
        if (line->length == 0) break;
        // The chosen move already stands first, so it is skipped here: chosen e2e4 with best lines
        // d2d4, e2e4, g1f3 gives e2e4, d2d4, g1f3.
        if (!sameMove(line->moves[0], chosen.moves[0])) order[count++] = line;
    }
    return count;
}

}  // namespace

void sendDepthInfo(FILE* log, const Searcher& searcher, const Position& board, uint32_t depth,
                   uint32_t multiPv, uint64_t work, int64_t elapsedMs) {
    // Held until the function returns, so that one depth's lines come out as a block.
    const auto hold = holdProtocolOutput();
    const SearchLine* order[BEST_LINE_COUNT] = {};
    const uint32_t count = orderLines(searcher, order);
    for (uint32_t k = 0; k < multiPv && k < count; ++k) {
        const SearchLine& line = *order[k];
        const RealLine shown = realLine(board, line);
        char head[UCI_REPLY_SIZE];
        std::snprintf(head, sizeof head,
                      "info depth %u seldepth %u multipv %u score %s nodes %" PRIu64 " nps %" PRIu64
                      " time %" PRId64,
                      depth, depth, k + 1,
                      uciScore(shownScore(line, searcher.rule(), shown)).c_str(), work,
                      perSecond(work, elapsedMs), elapsedMs);
        // The moves are added to a string and sent whole, so a long line is not cut at the size of
        // head.
        std::string text = head;
        if (shown.length > 0) text += " pv";
        // The moves are read from the searcher's line; shown only says how many of them to print.
        for (uint32_t i = 0; i < shown.length; ++i) {
            text += ' ';
            text += moveToText(line.moves[i], false).c_str();
        }
        sendUciLine(log, text.c_str());
    }
}

void sendMovesConsidered(FILE* log, const MoveCount& moves) {
    sendUciFormatted(log, "info string moves considered %s%s", moves.decimal().text,
                     moves.saturated() ? " (the count stops at its limit: there were more)" : "");
}

void sendCurrentMove(FILE* log, MoveWord move, uint32_t number) {
    sendUciFormatted(log, "info currmove %s currmovenumber %u", moveToText(move, false).c_str(),
                     number);
}

void sendCutDepth(FILE* log, uint32_t depth, MoveWord move, uint32_t number) {
    sendUciFormatted(log, "info depth %u currmove %s currmovenumber %u", depth,
                     moveToText(move, false).c_str(), number);
}

void sendBestMove(FILE* log, MoveWord move, bool found) {
    // The move is not read when found is false, so a caller may pass 0 for it.
    sendUciFormatted(log, "bestmove %s", found ? moveToText(move, false).c_str() : "0000");
}

void sendPerftCount(FILE* log, MoveWord move, uint64_t count) {
    sendUciFormatted(log, "%s: %" PRIu64, moveToText(move, false).c_str(), count);
}

void sendPerftTotal(FILE* log, uint64_t total) {
    sendUciFormatted(log, "Nodes searched: %" PRIu64, total);
}
