#pragma once

#include <cstdint>

#include "search/engine.h"

// The engine's move choice written the plain way: every move of every live piece is
// made with forwardMove, scored by recounting all material, searched to the depth
// limit and taken back with reverseMove. It reads and writes only the board's public
// state, so it stays a fixed yardstick however the engine's own search is tuned.

// One node of the minimax at board.searcher().m_searchPly; at ply 0 the chosen move word.
int32_t referenceSearch(Engine& board, bool& kingCaptured);

// The whole engine move: as Engine::thinkSeeded, thinking output included.
int32_t referenceThinkSeeded(Engine& board, uint32_t seed);
