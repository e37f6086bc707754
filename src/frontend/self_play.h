#pragma once

#include "search/engine.h"

// The engine plays both sides, showing every position on standard output and in the
// engine's log, until a stop request arrives (see platform/stop_requests.h); its
// diagnostics and thinking go to the log too.
[[noreturn]] void selfPlayLoop(Engine& engine);

// One turn of self-play for the side to move: its move, shown with the half-move
// count before it and the board; or, when that side has no move, the result line
// and the board, and a new game begins.
void playSelfPlayMove(Engine& engine);
