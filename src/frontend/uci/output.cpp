#include "frontend/uci/output.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "frontend/coordinate_moves.h"
#include "frontend/globals.h"
#include "frontend/protocol_output.h"
#include "frontend/search_score.h"
#include "search/principal_line.h"

void sendUciLine(const char* text) {
    const auto hold = holdProtocolOutput();
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    if (g_logFile == nullptr) return;
    std::fputs(SENT_LINE_PREFIX, g_logFile);
    std::fputs(text, g_logFile);
    std::fputs("\n", g_logFile);
    std::fflush(g_logFile);
}

void sendUciFormatted(const char* format, ...) {
    char text[UCI_REPLY_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    sendUciLine(text);
}

void logUciLineRead(const char* line) {
    const auto hold = holdProtocolOutput();
    if (g_logFile == nullptr || line[0] == '\0') return;
    std::fputs(PROTOCOL_READ_PREFIX, g_logFile);
    std::fputs(line, g_logFile);
    std::fflush(g_logFile);
}

namespace {

constexpr int64_t MS_PER_SECOND = 1000;

int64_t movesPerSecond(int64_t moves, int64_t elapsedMs) {
    return elapsedMs > 0 ? moves * MS_PER_SECOND / elapsedMs : moves * MS_PER_SECOND;
}

bool sameMove(MoveWord a, MoveWord b) {
    return moveSrc(a) == moveSrc(b) && moveDst(a) == moveDst(b);
}

// The chosen move's line, then the other filled best lines in their order. Returns
// their count.
uint32_t orderLines(const Searcher& searcher, const SearchLine** order) {
    const SearchLine& chosen = searcher.chosenLine();
    if (chosen.length == 0) return 0;
    uint32_t count = 0;
    order[count++] = &chosen;
    for (uint32_t i = 0; i < searcher.m_nBestLines && count < BEST_LINE_COUNT; ++i) {
        const SearchLine* line = searcher.m_bestLines[i];
        if (line->length == 0) break;
        if (!sameMove(line->moves[0], chosen.moves[0])) order[count++] = line;
    }
    return count;
}

}  // namespace

void sendDepthInfo(const Searcher& searcher, Position& board, uint32_t depth, uint32_t multiPv,
                   int64_t moves, int64_t elapsedMs) {
    const auto hold = holdProtocolOutput();
    const SearchLine* order[BEST_LINE_COUNT] = {};
    const uint32_t count = orderLines(searcher, order);
    for (uint32_t k = 0; k < multiPv && k < count; ++k) {
        const SearchLine& line = *order[k];
        char head[UCI_REPLY_SIZE];
        std::snprintf(head, sizeof head,
                      "info depth %u seldepth %u multipv %u score cp %d nodes %" PRId64
                      " nps %" PRId64 " time %" PRId64,
                      depth, depth, k + 1, centipawns(line), moves,
                      movesPerSecond(moves, elapsedMs), elapsedMs);
        std::string text = head;
        const uint32_t length = realLineLength(board, line);
        if (length > 0) text += " pv";
        for (uint32_t i = 0; i < length; ++i)
            text += " " + coordinateMoveText(line.moves[i]);
        sendUciLine(text.c_str());
    }
}

void sendCurrentMove(MoveWord move, uint32_t number) {
    sendUciFormatted("info currmove %s currmovenumber %u", coordinateMoveText(move).c_str(),
                     number);
}

void sendBestMove(MoveWord move, bool found) {
    sendUciFormatted("bestmove %s", found ? coordinateMoveText(move).c_str() : "0000");
}

void sendPerftCount(MoveWord move, uint64_t count) {
    sendUciFormatted("%s: %" PRIu64, coordinateMoveText(move).c_str(), count);
}

void sendPerftTotal(uint64_t total) {
    sendUciFormatted("Nodes searched: %" PRIu64, total);
}
