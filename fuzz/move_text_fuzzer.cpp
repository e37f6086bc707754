// Coordinate text as the interface or a person types it, one move per line, played
// on a fresh board: parsing must follow its four-character rule, and every move the
// engine refuses must leave the game untouched.

#include <cctype>
#include <cstring>

#include "board/move_text.h"
#include "board/status.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "search/engine.h"

namespace {

constexpr MoveWord UNTOUCHED_WORD = 0xDEADBEEF;
constexpr size_t MOVE_TEXT_LENGTH = 4;

bool isFileLetter(char c) {
    return (c >= 'a' && c <= 'h') || (c >= 'A' && c <= 'H');
}
bool isRankDigit(char c) {
    return c >= '1' && c <= '8';
}

bool looksLikeMove(const char* text) {
    return std::strlen(text) >= MOVE_TEXT_LENGTH && isFileLetter(text[0]) && isRankDigit(text[1]) &&
           isFileLetter(text[2]) && isRankDigit(text[3]);
}

Square squareOf(char file, char rank) {
    return squareAt(rank - '1', std::tolower(static_cast<unsigned char>(file)) - 'a');
}

// The kind a fifth character asks for: q, n, b or r in either case, else a queen.
PromotionKind kindOf(char c) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'n':
            return PromotionKind::KNIGHT;
        case 'b':
            return PromotionKind::BISHOP;
        case 'r':
            return PromotionKind::ROOK;
        default:
            return PromotionKind::QUEEN;
    }
}

// The word holds the two squares and the promotion kind and nothing else, and prints
// back as the text.
void checkParse(const char* text) {
    MoveWord word = UNTOUCHED_WORD;
    const int32_t status = parseMoveText(text, word);
    if (!looksLikeMove(text)) {
        fuzzRequire(status == MOVE_ERR_BAD_TEXT, "a non-move text was parsed", text);
        fuzzRequire(word == UNTOUCHED_WORD, "a refused text changed the word", text);
        return;
    }
    fuzzRequire(status == MOVE_OK, "a coordinate text was refused", text);
    const Square src = squareOf(text[0], text[1]);
    const Square dst = squareOf(text[2], text[3]);
    fuzzRequire(word == withPromotionKind(makeMoveWord(src, dst), kindOf(text[MOVE_TEXT_LENGTH])),
                "the word is not the two squares and the kind", text);
    std::string lower(text, MOVE_TEXT_LENGTH);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fuzzRequire(lower == moveToText(word, false).c_str(), "the word does not print as its text",
                text);
}

bool isKnownStatus(int32_t status) {
    return status == MOVE_OK || status == MOVE_ERR_INVALID_DST || status == MOVE_ERR_INVALID_SRC ||
           status == MOVE_ERR_OUT_OF_BOUNDS || status == MOVE_ERR_BAD_TEXT;
}

void checkUserMove(Position& board, const char* text) {
    const consistency::Snapshot before = markGame(board);
    MoveWord word = 0;
    const bool parsed = parseMoveText(text, word) == MOVE_OK;
    const ChessPiece* mover = parsed ? board.m_board[moveSrc(word)] : nullptr;

    const int32_t status = board.userMove(text);
    fuzzRequire(isKnownStatus(status), "userMove returned an unknown status", text);
    fuzzRequire(parsed == (status != MOVE_ERR_BAD_TEXT), "text and status disagree", text);
    if (isMoveRefused(status)) {
        fuzzRequire(gameUnchanged(before, board), "a refused move changed the game", text);
        return;
    }
    fuzzRequire(board.m_moveSerial == before.moveSerial + 1, "the serial did not rise", text);
    fuzzRequire(board.m_board[moveDst(word)] == mover && board.m_board[moveSrc(word)] == nullptr,
                "the piece did not go where the text said", text);
    const std::string fault = boardFault(board);
    fuzzRequire(fault.empty(), "the board is inconsistent", fault + " after " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Position board;
    board.newGame();
    for (const std::string& line : splitLines(data, size)) {
        checkParse(line.c_str());
        checkUserMove(board, line.c_str());
    }
    return 0;
}
