#pragma once

#include <cstdint>
#include <string>

#include "search/engine.h"

// The engine playing itself through the same search-and-move call the program makes
// for every engine move, with every position checked on the way.

struct SoakPlan {
    uint32_t depth;
    uint32_t seed;     // the tie-break draws of ply p are seeded with seed + p
    int64_t maxPlies;  // a game stops earlier once neither side can move
};

struct SoakResult {
    int64_t plies = 0;
    int64_t movesPlayed = 0;
    int64_t noMoveTurns = 0;    // turns in which the side to move had no move at all
    int64_t fullHistories = 0;  // pieces that reached the last entry of their history
    int64_t kingsLost = 0;
    bool deadEnd = false;  // both sides in a row had no move
    std::string fault;     // the first broken rule, empty when none
};

// Plays one game from the initial position on `board`, whose diagnostics stream the
// caller chooses, and stops at the first fault.
SoakResult playSoakGame(Engine& board, const SoakPlan& plan);

// The same from the position on `board` as it stands, White to move first.
SoakResult playSoakFromHere(Engine& board, const SoakPlan& plan);
