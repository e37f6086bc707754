#pragma once

// Requests from outside to stop: SIGINT and SIGTERM under POSIX; the console's
// Ctrl+C and Ctrl+Break under Windows.

// From now on an interrupt (SIGINT; the console's Ctrl+C) does nothing: an interface
// that sends it to its whole process group does not mean the engine.
void ignoreInterrupts();

// From now on the first request is only noted; a second one ends the process at
// once, as if it had not been caught.
void catchStopRequests();

// True once a request has been noted.
bool stopRequestNoted();

// Ends the process the way the noted request would have ended it if not caught.
[[noreturn]] void endAsStopRequested();
