#pragma once

#include <cstdint>

// Status codes of the operations that can fail. Every failure has the top bit set,
// so callers test for a negative result or for a result of at most MOVE_ERR_BAD_TEXT.
constexpr int32_t MOVE_OK = 1;
constexpr int32_t MOVE_ERR_INVALID_DST = INT32_MIN + 0x2d;    // 0x8000002d
constexpr int32_t MOVE_ERR_INVALID_SRC = INT32_MIN + 0x2e;    // 0x8000002e
constexpr int32_t MOVE_ERR_OUT_OF_BOUNDS = INT32_MIN + 0x2f;  // 0x8000002f
constexpr int32_t MOVE_ERR_BAD_TEXT = INT32_MIN + 0x30;       // 0x80000030

// How the front end tells a refused move from an accepted one.
constexpr bool isMoveRefused(int32_t status) {
    return status <= MOVE_ERR_BAD_TEXT;
}
