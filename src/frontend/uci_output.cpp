/*
 * Writes each line to standard output and copies it to the log when one is open, under a single
 * lock so that both keep the same order. The flush matters because output to a pipe is otherwise
 * held back in a buffer while the interface waits.
 */
#include "frontend/uci_output.h"

#include <cstdarg>
#include <cstdio>

#include "frontend/globals.h"
#include "frontend/protocol_limits.h"
#include "frontend/protocol_output.h"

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
    std::fputs(XBOARD_READ_PREFIX, g_logFile);
    // No newline is added, as the text is recorded just as it was read.
    std::fputs(line, g_logFile);
    std::fflush(g_logFile);
}
