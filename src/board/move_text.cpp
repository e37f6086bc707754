#include "board/move_text.h"

#include <cstdio>
#include <cstring>

#include "board/status.h"

namespace {

constexpr int MOVE_TEXT_LENGTH = 4;
constexpr size_t MOVE_TEXT_BUFFER = 16;

// A file letter a..h in either case, or -1.
int32_t parseFile(char c) {
    if (c >= 'A' && c <= 'H') return c - 'A';
    if (c >= 'a' && c <= 'h') return c - 'a';
    return -1;
}

// A rank digit 1..8, or -1.
int32_t parseRank(char c) {
    return (c >= '1' && c <= '8') ? c - '1' : -1;
}

}  // namespace

int32_t parseMoveText(const char* text, MoveWord& word) {
    if (text == nullptr) return MOVE_ERR_BAD_TEXT;
    Square squares[2];
    for (int i = 0; i < MOVE_TEXT_LENGTH; i += 2) {
        // A short text ends in its terminator, which neither test accepts, so the
        // second character is only read when the first was a file letter.
        const int32_t file = parseFile(text[i]);
        if (file < 0) return MOVE_ERR_BAD_TEXT;
        const int32_t rank = parseRank(text[i + 1]);
        if (rank < 0) return MOVE_ERR_BAD_TEXT;
        squares[i / 2] = squareAt(rank, file);
    }
    word = makeMoveWord(squares[0], squares[1]);
    return MOVE_OK;
}

const char* moveToText(MoveWord word, bool markCapture) {
    static char text[MOVE_TEXT_BUFFER];
    const Square src = moveSrc(word);
    const Square dst = moveDst(word);
    const char* format = isPromotionMove(word) ? "%c%d%c%dq" : "%c%d%c%d";
    int length = std::snprintf(text, sizeof text, format, 'a' + fileOf(src), rankOf(src) + 1,
                               'a' + fileOf(dst), rankOf(dst) + 1);
    if (markCapture && isCaptureMove(word) && length > 0 &&
        static_cast<size_t>(length) + 1 < sizeof text) {
        text[length] = '*';
        text[length + 1] = '\0';
    }
    return text;
}
