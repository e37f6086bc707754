#include "frontend/globals.h"

ChessBoard g_board;
FILE* g_logFile = nullptr;

void openLog() {
    g_logFile = std::fopen(LOG_FILE_NAME, "w");
}

void closeLog() {
    if (g_logFile == nullptr) return;
    if (g_board.m_log == g_logFile) g_board.setLogFile(nullptr);
    std::fclose(g_logFile);
    g_logFile = nullptr;
}
