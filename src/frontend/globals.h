#pragma once

#include <cstdio>

#include "search/engine.h"

// The protocol log, or null when it could not be opened (or is already closed).
extern FILE* g_logFile;

constexpr const char* LOG_FILE_NAME = "log.txt";

// Empties any earlier log in the working directory and appends to it from then on
// (see platform/log_file.h); a failure leaves no log.
void openLog();

// Closes the log once. The engine is told first, so it never writes to a closed stream.
void closeLog(Engine& engine);
