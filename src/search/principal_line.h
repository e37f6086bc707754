#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/search_line.h"

// A best line as the search leaves it can end in entries that no subtree wrote: a
// node without candidates (the side to move is mated or stalemated) hands its
// parent whatever an earlier search left in the line arrays. Such entries, like a
// move that captures a king, are no continuation of the game. Behind a node without
// candidates the side to move has no legal move, so the line is cut at its first
// move that is not legal by the full rules in the position the line has reached.

// The number of leading plies of `line` that are real continuations from the
// position on the board, with the side to move that the board's ply count names.
// The line is followed on a copy: the board itself is never moved.
uint32_t realLineLength(const Position& board, const SearchLine& line);

// The same, and whether the side to move at the end of it is mated: it has no legal
// move and its king is attacked.
struct RealLine {
    uint32_t length = 0;
    bool endsInMate = false;
};
RealLine realLine(const Position& board, const SearchLine& line);
