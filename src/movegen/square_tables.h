#pragma once

#include <cstdint>

#include "board/square.h"

// Targets of every step and ray, worked out once at compile time from rank and
// file, so a generator never wraps around an edge and never recomputes them.

struct Step {
    int32_t rank;
    int32_t file;
};

struct TargetList {
    int32_t count = 0;
    int8_t squares[BOARD_EDGE] = {};
};

// A table of targets per square for a list of steps, each taken once, in order.
template <int N>
struct StepTable {
    TargetList from[SQUARE_COUNT];

    constexpr explicit StepTable(const Step (&steps)[N]) : from{} {
        for (Square square = 0; square < SQUARE_COUNT; ++square) {
            for (const Step& step : steps) {
                const int32_t rank = rankOf(square) + step.rank;
                const int32_t file = fileOf(square) + step.file;
                if (!onBoard(rank, file)) continue;
                TargetList& list = from[square];
                list.squares[list.count++] = static_cast<int8_t>(squareAt(rank, file));
            }
        }
    }
};

// The squares of one ray per square, nearest first, up to the edge.
struct RayTable {
    TargetList from[SQUARE_COUNT];

    constexpr explicit RayTable(Step step) : from{} {
        for (Square square = 0; square < SQUARE_COUNT; ++square) {
            int32_t rank = rankOf(square) + step.rank;
            int32_t file = fileOf(square) + step.file;
            TargetList& list = from[square];
            while (onBoard(rank, file)) {
                list.squares[list.count++] = static_cast<int8_t>(squareAt(rank, file));
                rank += step.rank;
                file += step.file;
            }
        }
    }
};

// Two ranks down and one file left first, then counter-clockwise as White sees it.
constexpr Step KNIGHT_JUMPS[] = {{-2, -1}, {-2, +1}, {-1, +2}, {+1, +2},
                                 {+2, +1}, {+2, -1}, {+1, -2}, {-1, -2}};
// In ascending order of the target square.
constexpr Step KING_STEPS[] = {{-1, -1}, {-1, 0},  {-1, +1}, {0, -1},
                               {0, +1},  {+1, -1}, {+1, 0},  {+1, +1}};

inline constexpr StepTable<8> KNIGHT_TARGETS{KNIGHT_JUMPS};
inline constexpr StepTable<8> KING_TARGETS{KING_STEPS};

inline constexpr RayTable RAY_RIGHT{{0, +1}};
inline constexpr RayTable RAY_LEFT{{0, -1}};
inline constexpr RayTable RAY_UP{{+1, 0}};
inline constexpr RayTable RAY_DOWN{{-1, 0}};
inline constexpr RayTable RAY_UP_RIGHT{{+1, +1}};
inline constexpr RayTable RAY_DOWN_RIGHT{{-1, +1}};
inline constexpr RayTable RAY_UP_LEFT{{+1, -1}};
inline constexpr RayTable RAY_DOWN_LEFT{{-1, -1}};
