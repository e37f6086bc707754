#include "search/principal_line.h"

#include "board/status.h"
#include "rules/full_rules.h"
#include "rules/interface_rules.h"

namespace {

bool capturesKing(const Position& board, MoveWord move) {
    const ChessPiece* target = board.m_board[moveDst(move)];
    return target != nullptr && isKingId(target->m_type);
}

}  // namespace

uint32_t realLineLength(Position& board, const SearchLine& line) {
    return realLine(board, line).length;
}

RealLine realLine(Position& board, const SearchLine& line) {
    MoveWord made[MAX_LINE];
    uint32_t length = 0;
    bool white = board.m_gamePly % 2 == 0;
    while (length < line.length && length < MAX_LINE) {
        const MoveWord planned = line.moves[length];
        MoveWord move = 0;
        if (!findLegalMove(board, white, moveSrc(planned), moveDst(planned), move) ||
            capturesKing(board, move)) {
            break;
        }
        bool kingCaptured = false;
        if (board.forwardMove(move, kingCaptured) != MOVE_OK) break;
        made[length++] = move;
        white = !white;
    }
    LegalMoves legal;
    listLegalMoves(board, white, legal);
    const bool mated = legal.count == 0 && isKingAttacked(board, white);
    for (uint32_t i = length; i > 0; --i)
        board.reverseMove(made[i - 1]);
    return {length, mated};
}
