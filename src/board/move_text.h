#pragma once

#include <cstdint>

#include "board/move_word.h"
#include "board/square.h"

// A square's name such as e4 (either letter case), from the first two characters, or
// NO_SQUARE. Never reads past the text's terminator.
Square parseSquareText(const char* text);

// Coordinate text such as e2e4 or e7e8n: the first four characters name the squares
// (either letter case); a fifth q, n, b or r (either case) asks for that promotion
// kind, any other is ignored, and so is everything after it. Returns MOVE_OK and sets
// `word` to src, dst and the kind (a queen without a letter), or MOVE_ERR_BAD_TEXT and
// leaves `word` alone. Never reads past the text's terminator.
int32_t parseMoveText(const char* text, MoveWord& word);

// A move's coordinate text, held by value so that every thread writes its own: four
// characters of squares, a promotion letter, a capture mark and the terminator.
struct MoveText {
    static constexpr int SIZE = 4 + 1 + 1 + 1;
    char chars[SIZE] = {};

    const char* c_str() const { return chars; }
};

// The word as coordinate text, its kind's letter (q, n, b, r) appended once it
// promoted and, when asked, "*" once it captured.
MoveText moveToText(MoveWord word, bool markCapture);
