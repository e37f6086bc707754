#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/move_text.h"
#include "board/move_word.h"
#include "board/status.h"

namespace {

constexpr MoveWord E2E4 = (12u << 16) | (28u << 24);
constexpr MoveWord UNTOUCHED = 0xDEADBEEF;

struct ParseCase {
    const char* text;  // null: no text at all
    int32_t status;
    MoveWord word;  // the word on success; left as UNTOUCHED otherwise
};

const ParseCase PARSE_CASES[] = {
    {"e2e4", MOVE_OK, E2E4},
    {"a1h8", MOVE_OK, 63u << 24},
    {"h8a1", MOVE_OK, 63u << 16},
    // Either letter case; whatever follows the fourth character is ignored.
    {"E2e4", MOVE_OK, E2E4},
    {"e2E4", MOVE_OK, E2E4},
    {"E2E4", MOVE_OK, E2E4},
    {"e2e4\n", MOVE_OK, E2E4},
    {"e2e4q", MOVE_OK, E2E4},
    {"e2e4 and more", MOVE_OK, E2E4},
    {"H1A8", MOVE_OK, (7u << 16) | (56u << 24)},
    {"e2e", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"e2", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"e", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {nullptr, MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"i2e4", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"I2e4", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"`2e4", MOVE_ERR_BAD_TEXT, UNTOUCHED},  // the character before 'a'
    {"@2e4", MOVE_ERR_BAD_TEXT, UNTOUCHED},  // the character before 'A'
    {"e9e4", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"e0e4", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"22e4", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"eee4", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"e2i4", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"e2e9", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"e2e0", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {"e2-e4", MOVE_ERR_BAD_TEXT, UNTOUCHED},
    {" e2e4", MOVE_ERR_BAD_TEXT, UNTOUCHED},
};

// A heap copy of exactly the text's size, so a read past its terminator is an
// overflow that the sanitizer build reports.
std::unique_ptr<char[]> exactCopy(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return copy;
}

TEST(ParseMoveText, AcceptsCoordinateTextAndRefusesEverythingElse) {
    for (const ParseCase& c : PARSE_CASES) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        const std::unique_ptr<char[]> text = exactCopy(c.text);
        MoveWord word = UNTOUCHED;
        EXPECT_EQ(parseMoveText(text.get(), word), c.status);
        EXPECT_EQ(word, c.word) << std::hex << word;
    }
}

struct TextCase {
    MoveWord word;
    bool markCapture;
    const char* text;
};

constexpr MoveWord word(Square src, Square dst) {
    return makeMoveWord(src, dst);
}
constexpr MoveWord promoted(MoveWord move) {
    return move | (1u << 8);
}
constexpr MoveWord jailed(MoveWord move, uint32_t slot) {
    return move | (slot << 11);
}

const TextCase TEXT_CASES[] = {
    {jailed(word(12, 28), 31), false, "e2e4"},
    {jailed(word(12, 28), 31), true, "e2e4"},
    {jailed(word(28, 35), 0), true, "e4d5*"},
    {jailed(word(28, 35), 0), false, "e4d5"},
    {jailed(word(0, 63), 30), true, "a1h8*"},
    {jailed(promoted(word(52, 60)), 31), false, "e7e8q"},
    {jailed(promoted(word(52, 60)), 31), true, "e7e8q"},
    {jailed(promoted(word(52, 60)), 3), true, "e7e8q*"},
    {jailed(promoted(word(52, 60)), 3), false, "e7e8q"},
    // Only bit 8 marks a promotion.
    {jailed(word(52, 60) | (6u << 8), 31), false, "e7e8"},
    // The flags and the unused bits above each square do not show.
    {jailed(word(4, 6 | 0x80), 31), true, "e1g1"},
    {jailed(word(36, 43 | 0x40), 2), true, "e5d6*"},
    {jailed(word(12, 28) | (3u << 22), 31), false, "e2e4"},
    {jailed(word(63, 0), 31), false, "h8a1"},
};

TEST(MoveToText, ShowsSquaresPromotionAndOnRequestTheCaptureMark) {
    for (const TextCase& c : TEXT_CASES) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(moveToText(c.word, c.markCapture).c_str(), c.text) << std::hex << c.word;
    }
}

}  // namespace
