#pragma once

#include <cstdint>

#include "frontend/input_reader.h"
#include "frontend/uci/go.h"
#include "frontend/uci/options.h"
#include "frontend/uci/search_control.h"
#include "search/engine.h"

// The engine's search for a UCI "go" on its board, for the side to move there:
// depth 1, 2, ... each the full exhaustive search of that depth, reported
// when it completes, until the request's limit, a stop or the hard time limit;
// then "bestmove" with the move of the deepest completed depth. "go perft" counts
// instead. The position is left as it was.
//
// With a reader, each whole line that arrives while it runs goes to `hear`, which
// acts at once on those the command table marks so (see search_control.h). Returns
// false when quit was heard: the program is to end, and no bestmove was sent.
bool runUciSearch(Engine& engine, InputReader* input, HearDuringSearch hear,
                  const UciOptions& options, const GoRequest& request);
