#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "board/root_restriction.h"

// Move-path counts by the full rules of chess, for checking the move rules against
// any other engine: castling neither out of nor across check, en passant only right
// after the double step, no move that leaves the own king attacked, and each
// promotion four times, once per piece.

// The number of move sequences of `depth` plies (at least 1) from the board's
// position with `white` to move. The board is left as it was. A stop flag that reads
// true ends the count early; the result is then meaningless and `stopped` is set.
uint64_t countPaths(Position& board, bool white, uint32_t depth, const std::atomic<bool>* stop,
                    bool& stopped);

// One root move with the count below it, for the breakdown by root move.
using PerftVisitor = void (*)(MoveWord move, uint64_t count, void* context);

// countPaths, told root move by root move to `visit` in the order the search takes
// them, each promotion once per piece; root moves that `allowed` excludes are left
// out (a listed promotion counts with its own piece only). Returns the total.
uint64_t dividePaths(Position& board, bool white, uint32_t depth, const std::atomic<bool>* stop,
                     bool& stopped, const RootRestriction& allowed, PerftVisitor visit,
                     void* context);
