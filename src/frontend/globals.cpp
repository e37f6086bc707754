/*
 * Holds the shared engine and log stream; closing detaches the engine only if it uses that stream.
 */
#include "frontend/globals.h"

#include "platform/log_file.h"

ChessBoard g_board;
FILE* g_logFile = nullptr;

void openLog() {
    g_logFile = openEmptyAppendingLog(LOG_FILE_NAME);
}

void closeLog() {
    if (g_logFile == nullptr) return;
    if (g_board.m_log == g_logFile) g_board.setLogFile(nullptr);
    std::fclose(g_logFile);
    g_logFile = nullptr;
}
