/*
 * Keeps one protocol log at a time: openLog and useLog end the earlier one first, and only a
 * self-opened file is closed.
 */
#include "search/engine.h"

#include "platform/log_file.h"

bool Engine::openLog(const char* name) {
    closeLog();
    m_ownLog.reset(openEmptyAppendingLog(name));
    m_log = m_ownLog.get();
    return m_log != nullptr;
}

void Engine::useLog(FILE* stream) {
    closeLog();
    m_log = stream;
}

void Engine::closeLog() {
    if (m_log == nullptr) return;
    if (m_position.m_log == m_log) m_position.setLogFile(nullptr);
    m_log = nullptr;
    m_ownLog.reset();
}
