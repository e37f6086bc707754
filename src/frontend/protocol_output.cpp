#include "frontend/protocol_output.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "frontend/protocol_limits.h"
#include "rules/interface_rules.h"

namespace {

constexpr const char* WHITE_IS_MATED = "0-1 {Black mates}\n";
constexpr const char* BLACK_IS_MATED = "1-0 {White mates}\n";
constexpr const char* STALEMATE = "1/2-1/2 {Stalemate}\n";

// Recursive because sendIllegalMove and sendResult call sendLine while already holding it; a plain
// mutex would deadlock there.
std::recursive_mutex g_outputLock;

// The prefix and the text as one record, the text whole: a UCI line may be of any
// length, and xboard's and the console's lines are read and written in pieces far
// shorter than any record buffer would be. NUL bytes in it are written as they
// are. A newline ends the record unless the text ends with one, so that a cut line,
// or the last one before the end of input, does not join the next record.
void writeRecord(FILE* log, const char* prefix, std::string_view text) {
    std::fputs(prefix, log);
    std::fwrite(text.data(), 1, text.size(), log);
    if (text.empty() || text.back() != '\n') std::fputc('\n', log);
}

void logBoardAndFlush(FILE* log, const Position& board) {
    if (log == nullptr) return;
    board.printBoard(log);
    std::fflush(log);
}

}  // namespace

std::unique_lock<std::recursive_mutex> holdProtocolOutput() {
    return std::unique_lock<std::recursive_mutex>(g_outputLock);
}

// Either way the record ends its line.
void sendLine(FILE* log, const char* text, LineEnd) {
    const auto hold = holdProtocolOutput();
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
    if (log != nullptr) {
        writeRecord(log, SENT_LINE_PREFIX, text);
        std::fflush(log);
    }
    std::fflush(stdout);
}

void sendFormatted(FILE* log, const char* format, ...) {
    const auto hold = holdProtocolOutput();
    va_list arguments;
    va_start(arguments, format);
    va_list forLog;
    va_copy(forLog, arguments);
    std::vfprintf(stdout, format, arguments);
    if (log != nullptr) {
        std::fputs(SENT_FORMATTED_PREFIX, log);
        std::vfprintf(log, format, forLog);
    }
    va_end(forLog);
    va_end(arguments);
    std::fflush(stdout);
}

void sendIllegalMove(FILE* log, const Position& board, const char* moveText) {
    const auto hold = holdProtocolOutput();
    char reply[REPLY_BUFFER_SIZE];
    std::snprintf(reply, sizeof reply, "Illegal move: %s\n", moveText);
    sendLine(log, reply);
    logBoardAndFlush(log, board);
}

// An interface checks the claim, and a false one loses the game: without a move and
// out of check is no mate.
const char* resultLine(const Position& board, bool whiteWasToMove) {
    if (!isKingAttacked(board, whiteWasToMove)) return STALEMATE;
    return whiteWasToMove ? WHITE_IS_MATED : BLACK_IS_MATED;
}

void sendResult(FILE* log, const Position& board, bool whiteWasToMove) {
    const auto hold = holdProtocolOutput();
    sendLine(log, resultLine(board, whiteWasToMove));
    logBoardAndFlush(log, board);
}

void logLineRead(FILE* log, const char* prefix, std::string_view line) {
    const auto hold = holdProtocolOutput();
    if (log == nullptr || line.empty()) return;
    writeRecord(log, prefix, line);
    std::fflush(log);
}
