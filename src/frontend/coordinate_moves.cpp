#include "frontend/coordinate_moves.h"

#include <cstring>
#include <string>

#include "board/move_text.h"
#include "board/status.h"
#include "rules/full_rules.h"

namespace {

constexpr std::size_t SQUARES_LENGTH = 4;
constexpr std::size_t WITH_PROMOTION_LENGTH = 5;

bool readSquares(std::string_view text, MoveWord& squares) {
    if (text.size() != SQUARES_LENGTH && text.size() != WITH_PROMOTION_LENGTH) return false;
    // UCI moves are lower case; the board's own reader takes either case.
    for (std::size_t i = 0; i < SQUARES_LENGTH; ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z') return false;
    }
    const std::string four(text.substr(0, SQUARES_LENGTH));
    return parseMoveText(four.c_str(), squares) == MOVE_OK;
}

}  // namespace

bool readCoordinateMove(const Position& board, bool white, std::string_view text, MoveWord& move,
                        std::string& reason) {
    MoveWord squares = 0;
    if (!readSquares(text, squares)) {
        reason = "not a move: " + std::string(text);
        return false;
    }
    MoveWord legal = 0;
    if (!findLegalMove(board, white, moveSrc(squares), moveDst(squares), legal)) {
        reason = "illegal move: " + std::string(text);
        return false;
    }
    const ChessPiece* piece = board.m_board[moveSrc(legal)];
    const bool promotes = Position::promotes(piece->m_type, moveDst(legal));
    const bool lettered = text.size() == WITH_PROMOTION_LENGTH;
    if (promotes && !lettered) {
        reason = "a promotion needs the piece's letter: " + std::string(text);
        return false;
    }
    if (!promotes && lettered) {
        reason = "only a promotion has a fifth letter: " + std::string(text);
        return false;
    }
    if (!promotes) {
        move = legal;
        return true;
    }
    const char* letter = std::strchr(PROMOTION_LETTERS, text[SQUARES_LENGTH]);
    if (letter == nullptr || *letter == '\0') {
        reason = "unknown promotion piece: " + std::string(text);
        return false;
    }
    move = withPromotion(
        withPromotionKind(legal, static_cast<PromotionKind>(letter - PROMOTION_LETTERS)));
    return true;
}
