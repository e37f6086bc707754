#pragma once

// How self-play is stopped from outside: the first SIGINT or SIGTERM asks it to stop
// after the move in progress; a second one ends the process at once.
void armStopSignals();

// True once a stop signal has arrived.
bool stopRequested();

// Flushes standard output, closes the log and ends the process by the signal that
// asked for the stop, as if it had not been caught.
[[noreturn]] void endByStopSignal();
