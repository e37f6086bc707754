#pragma once

// Consistency checks that stay active in every build, Release included: a broken
// invariant in the game state must stop the engine instead of letting it play on
// with a corrupted position.

[[noreturn]] void failEngineCheck(const char* expression, const char* file, int line);

#define ENGINE_CHECK_IN(file, condition, expression) \
    ((condition) ? static_cast<void>(0) : failEngineCheck(expression, file, __LINE__))

// Each check names the source it guards, so a report reads the same whatever the
// build system made of the path.
#define CHESSBOARD_CHECK(condition, expression) ENGINE_CHECK_IN("chessboard", condition, expression)
#define CHESSPIECE_CHECK(condition, expression) ENGINE_CHECK_IN("chesspiece", condition, expression)
