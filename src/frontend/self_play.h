#pragma once

// The engine plays both sides, showing every position on standard output and in the
// log, until a stop signal arrives (see stop_signals.h).
[[noreturn]] void selfPlayLoop();
