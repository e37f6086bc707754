#pragma once

#include <cstdint>

#include "search/search_line.h"

// What the walk generates at each ply, counted while a census runs: the moves it
// lists itself, at nodes it walks (not those a subtree from the table stands for).
// The benchmark sets it against the moves generated at the distinct nodes of the
// same tree. Off, it costs each walk one test per node.
namespace walk_census {

// Counts from zero from now on, on every thread, until stop.
void start();
void stop();
bool running();
void add(uint32_t ply, uint64_t moves);
// The moves generated at `ply` since start.
uint64_t movesAt(uint32_t ply);

}  // namespace walk_census
