#include "board/move_text.h"

#include <initializer_list>

#include "board/status.h"

namespace {

constexpr int MOVE_TEXT_LENGTH = 4;
constexpr char CAPTURE_MARK = '*';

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

// The kind a promotion letter q, n, b or r (either case) names; a queen for any
// other character, the terminator included.
PromotionKind parsePromotionLetter(char c) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (int kind = 0; kind < PROMOTION_KIND_COUNT; ++kind) {
        if (lower != '\0' && PROMOTION_LETTERS[kind] == lower) {
            return static_cast<PromotionKind>(kind);
        }
    }
    return PromotionKind::QUEEN;
}

}  // namespace

Square parseSquareText(const char* text) {
    // A short text ends in its terminator, which neither test accepts, so the
    // second character is only read when the first was a file letter.
    const int32_t file = parseFile(text[0]);
    if (file < 0) return NO_SQUARE;
    const int32_t rank = parseRank(text[1]);
    if (rank < 0) return NO_SQUARE;
    return squareAt(rank, file);
}

int32_t parseMoveText(const char* text, MoveWord& word) {
    if (text == nullptr) return MOVE_ERR_BAD_TEXT;
    const Square src = parseSquareText(text);
    if (src == NO_SQUARE) return MOVE_ERR_BAD_TEXT;
    const Square dst = parseSquareText(text + 2);
    if (dst == NO_SQUARE) return MOVE_ERR_BAD_TEXT;
    // The four characters before it are coordinates, so the fifth exists: at worst
    // it is the terminator.
    word = withPromotionKind(makeMoveWord(src, dst), parsePromotionLetter(text[MOVE_TEXT_LENGTH]));
    return MOVE_OK;
}

MoveText moveToText(MoveWord word, bool markCapture) {
    MoveText text;
    int length = 0;
    // A word's squares are 0..63, so every square is a file letter and a rank digit.
    for (const Square square : {moveSrc(word), moveDst(word)}) {
        text.chars[length++] = static_cast<char>('a' + fileOf(square));
        text.chars[length++] = static_cast<char>('1' + rankOf(square));
    }
    if (isPromotionMove(word)) {
        text.chars[length++] = PROMOTION_LETTERS[static_cast<uint32_t>(promotionKind(word))];
    }
    if (markCapture && isCaptureMove(word)) text.chars[length++] = CAPTURE_MARK;
    return text;
}
