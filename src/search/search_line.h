#pragma once

#include <cstdint>

#include "board/move_word.h"

// Length of every line array: one more than the deepest search allowed.
constexpr uint32_t MAX_LINE = 42;

// Score of a record that holds no line: below every score the search produces.
constexpr int32_t EMPTY_LINE_SCORE = INT32_MIN + 1;  // 0x80000001

// One best root line: the root move's value and, ply by ply, the line's moves with
// the static score after each of them.
struct SearchLine {
    int32_t score = EMPTY_LINE_SCORE;
    uint32_t length = 0;
    MoveWord moves[MAX_LINE] = {};
    int32_t scores[MAX_LINE] = {};
};
