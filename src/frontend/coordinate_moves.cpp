/*
 * Turns a coordinate move text into a move word in stages. The squares are parsed first, then
 * matched to a legal move if the full rules apply, and last the fifth character is weighed against
 * whether the piece on the source square promotes. The first stage to fail writes the reason and
 * ends the reading, so the caller's move is written only on success.
 */
#include "frontend/coordinate_moves.h"

#include <cstring>

#include "board/move_text.h"
#include "board/status.h"
#include "rules/full_rules.h"

namespace {

constexpr std::size_t SQUARES_LENGTH = 4;
constexpr std::size_t WITH_PROMOTION_LENGTH = 5;
bool isUpperCase(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isAsciiLetter(char c) {
    return isUpperCase(c) || (c >= 'a' && c <= 'z');
}

bool readSquares(std::string_view text, const MoveReading& rules, MoveWord& squares) {
    if (text.size() < SQUARES_LENGTH) return false;
    if (rules.wholeWord && text.size() > WITH_PROMOTION_LENGTH) return false;
    for (std::size_t i = 0; i < SQUARES_LENGTH && !rules.eitherCase; ++i) {
        if (isUpperCase(text[i])) return false;
    }
    // The copy gives the parser a terminated string and keeps a promotion letter or the rest of an
    // xboard line out of its sight.
    const std::string four(text.substr(0, SQUARES_LENGTH));
    return parseMoveText(four.c_str(), squares) == MOVE_OK;
}

// The kind the letter names, or false.
bool promotionKindOf(char letter, const MoveReading& rules, PromotionKind& kind) {
    if (rules.eitherCase && isUpperCase(letter)) letter = static_cast<char>(letter - 'A' + 'a');
    // strchr also finds the terminator, so a NUL would otherwise pass as a kind beyond the last
    // letter.
    const char* at = letter == '\0' ? nullptr : std::strchr(PROMOTION_LETTERS, letter);
    if (at == nullptr) return false;
    // The letter's index is the enum's value, so PROMOTION_LETTERS and PromotionKind must keep the
    // same order.
    kind = static_cast<PromotionKind>(at - PROMOTION_LETTERS);
    return true;
}

// The promotion the text asks for, or a refusal. `promotes` says whether the move
// takes a pawn to its last rank.
bool readPromotion(std::string_view text, const MoveReading& rules, bool promotes,
                   PromotionKind& kind, std::string& reason) {
    kind = PromotionKind::QUEEN;
    const bool lettered = text.size() > SQUARES_LENGTH;
    const char letter = lettered ? text[SQUARES_LENGTH] : '\0';
    if (rules.exactLetter) {
        if (promotes && !lettered) {
            reason = "a promotion needs the piece's letter: " + std::string(text);
            return false;
        }
        if (!promotes && lettered) {
            reason = "only a promotion has a fifth letter: " + std::string(text);
            return false;
        }
    }
    if (!promotes) return true;
    // With XBOARD_MOVES, e7e8 alone or before a blank keeps the queen, while e7e8x goes on and is
    // refused.
    if (!rules.exactLetter && !isAsciiLetter(letter)) return true;
    if (promotionKindOf(letter, rules, kind)) return true;
    reason = "unknown promotion piece: " + std::string(text);
    return false;
}

}  // namespace

bool readCoordinateMove(const Position& board, bool white, std::string_view text,
                        const MoveReading& rules, MoveWord& move, std::string& reason) {
    MoveWord squares = 0;
    if (!readSquares(text, rules, squares)) {
        reason = "not a move: " + std::string(text);
        return false;
    }
    MoveWord named = squares;
    if (rules.fullRules &&
        !findLegalMove(board, white, moveSrc(squares), moveDst(squares), named)) {
        reason = "illegal move: " + std::string(text);
        return false;
    }
    // Without the full rules the source square may be empty; such a move counts as no promotion
    // and passes.
    const ChessPiece* piece = board.m_board[moveSrc(named)];
    const bool promotes = piece != nullptr && Position::promotes(piece->m_type, moveDst(named));
    PromotionKind kind = PromotionKind::QUEEN;
    if (!readPromotion(text, rules, promotes, kind, reason)) return false;
    move = promotes ? withPromotion(withPromotionKind(named, kind)) : named;
    return true;
}
