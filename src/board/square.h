#pragma once

#include <cstdint>

// Squares run rank-major from a1 = 0 (h1 = 7, a2 = 8, h8 = 63).
using Square = int32_t;

constexpr int32_t BOARD_EDGE = 8;
constexpr int32_t SQUARE_COUNT = BOARD_EDGE * BOARD_EDGE;
constexpr Square NO_SQUARE = -1;

constexpr int32_t fileOf(Square square) {
    return square % BOARD_EDGE;
}
constexpr int32_t rankOf(Square square) {
    return square / BOARD_EDGE;
}
constexpr Square squareAt(int32_t rank, int32_t file) {
    return file + BOARD_EDGE * rank;
}
constexpr bool onBoard(int32_t rank, int32_t file) {
    return rank >= 0 && rank < BOARD_EDGE && file >= 0 && file < BOARD_EDGE;
}

// Squares named where the rules single them out.
namespace sq {
constexpr Square A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr Square A8 = 56, B8 = 57, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;
}  // namespace sq
