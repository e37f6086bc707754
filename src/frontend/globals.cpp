/*
 * Opens and closes the protocol log, detaching the engine first only when it writes to this
 * stream.
 */
#include "frontend/globals.h"

#include "platform/log_file.h"

FILE* g_logFile = nullptr;

void openLog() {
    g_logFile = openEmptyAppendingLog(LOG_FILE_NAME);
}

void closeLog(Engine& engine) {
    if (g_logFile == nullptr) return;
    if (engine.position().m_log == g_logFile) engine.setLogFile(nullptr);
    std::fclose(g_logFile);
    g_logFile = nullptr;
}
