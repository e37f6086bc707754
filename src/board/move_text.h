#pragma once

#include <cstdint>

#include "board/move_word.h"

// Coordinate text such as e2e4: reads the first four characters (either letter case;
// anything after them, a promotion letter included, is ignored). Returns MOVE_OK and
// sets `word` to src and dst only, or MOVE_ERR_BAD_TEXT and leaves `word` alone.
// Never reads past the text's terminator.
int32_t parseMoveText(const char* text, MoveWord& word);

// The word as coordinate text, "q" appended once it promoted and, when asked, "*"
// once it captured. The text lives in one static buffer that each call overwrites.
const char* moveToText(MoveWord word, bool markCapture);
