#pragma once

#include <cstdint>

#include "frontend/uci_go.h"
#include "frontend/uci_options.h"

// The engine's search for a UCI "go" on the one board, whose half-move count is
// `ply`: depth 1, 2, ... each the full exhaustive search of that depth, reported
// when it completes, until the request's limit; then "bestmove" with the move of
// the deepest completed depth. The position is left as it was.
void runUciSearch(int32_t ply, const UciOptions& options, const GoRequest& request);
