/*
 * Turns the board's results into UCI text and sends it line by line. For a completed depth it
 * collects pointers to the board's best lines, reorders only those pointers, and prints as many as
 * were asked for and are filled. Moves become text through uciMoveText.
 */
#include "frontend/uci_info.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "frontend/uci_move_text.h"
#include "frontend/uci_output.h"
#include "search/principal_line.h"

namespace {

constexpr int64_t MS_PER_SECOND = 1000;

int64_t movesPerSecond(int64_t moves, int64_t elapsedMs) {
    // An elapsed time of 0 counts as 1 ms, which avoids dividing by zero: 400 moves give 400000.
    return elapsedMs > 0 ? moves * MS_PER_SECOND / elapsedMs : moves * MS_PER_SECOND;
}

// Only the two squares are compared; whatever else the move words hold may differ.
bool sameMove(MoveWord a, MoveWord b) {
    return moveSrc(a) == moveSrc(b) && moveDst(a) == moveDst(b);
}

// The filled best lines, the played move's line moved up before the lines of its
// score. Returns their count.
uint32_t orderLines(const ChessBoard& board, MoveWord played, const SearchLine** order) {
    uint32_t count = 0;
    while (count < board.m_nBestLines && count < BEST_LINE_COUNT &&
           board.m_bestLines[count]->length > 0) {
        order[count] = board.m_bestLines[count];
        ++count;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!sameMove(order[i]->moves[0], played)) continue;
        // Climbs over equal scores only, so the played line never passes a better one. With lines
        // A, B, C all at 30 and C played, top goes from 2 to 0 and the shift gives C, A, B.
        uint32_t top = i;
        while (top > 0 && order[top - 1]->score == order[i]->score)
            --top;
        const SearchLine* line = order[i];
        for (uint32_t j = i; j > top; --j)
            order[j] = order[j - 1];
        order[top] = line;
        break;
    }
    return count;
}

}  // namespace

void sendDepthInfo(ChessBoard& board, MoveWord played, uint32_t depth, uint32_t multiPv,
                   int64_t moves, int64_t elapsedMs) {
    const SearchLine* order[BEST_LINE_COUNT] = {};
    const uint32_t count = orderLines(board, played, order);
    for (uint32_t k = 0; k < multiPv && k < count; ++k) {
        const SearchLine& line = *order[k];
        char head[UCI_REPLY_SIZE];
        std::snprintf(head, sizeof head,
                      "info depth %u seldepth %u multipv %u score cp %d nodes %" PRId64
                      " nps %" PRId64 " time %" PRId64,
                      depth, depth, k + 1, line.score, moves, movesPerSecond(moves, elapsedMs),
                      elapsedMs);
        std::string text = head;
        // The continuation is added to a growing string, so the size of `head` does not limit it;
        // with length 0 the "pv" word is left out too.
        const uint32_t length = realLineLength(board, line);
        if (length > 0) text += " pv";
        for (uint32_t i = 0; i < length; ++i)
            text += " " + uciMoveText(line.moves[i]);
        sendUciLine(text.c_str());
    }
}

void sendCurrentMove(MoveWord move, uint32_t number) {
    // The temporary string lives until the call has returned, so its c_str() stays valid
    // throughout.
    sendUciFormatted("info currmove %s currmovenumber %u", uciMoveText(move).c_str(), number);
}

void sendBestMove(MoveWord move, bool found) {
    sendUciFormatted("bestmove %s", found ? uciMoveText(move).c_str() : "0000");
}
