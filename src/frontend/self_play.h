#pragma once

#include <cstdint>

#include "search/engine.h"

// The engine plays both sides, showing every position on standard output and in the
// engine's log, until a stop request arrives (see platform/stop_requests.h); its
// diagnostics and thinking go to the log too.
[[noreturn]] void selfPlayLoop(Engine& engine);

// One turn of self-play for the side `ply` names: its move, shown with the board,
// and `ply` moves on; or, when that side has no move, the result line and the board,
// and a new game begins at ply 0.
void playSelfPlayMove(Engine& engine, int32_t& ply);
