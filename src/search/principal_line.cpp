/*
 * Replays a search line on a private copy of the position, looking up each planned move under the
 * full rules, and then tests for mate where the replay stopped.
 */
#include "search/principal_line.h"

#include <memory>

#include "board/status.h"
#include "rules/full_rules.h"
#include "rules/interface_rules.h"

namespace {

bool capturesKing(const Position& board, MoveWord move) {
    const ChessPiece* target = board.m_board[moveDst(move)];
    return target != nullptr && isKingId(target->m_type);
}

}  // namespace

uint32_t realLineLength(const Position& board, const SearchLine& line) {
    return realLine(board, line).length;
}

RealLine realLine(const Position& shown, const SearchLine& line) {
    // On the heap: a position's record of moves is too big for a small stack.
    const auto copy = std::make_unique<Position>();
    Position& board = *copy;
    board.startEmptyGame();
    // A failed copy yields length 0 and no mate.
    if (!board.copyFrom(shown)) return {};
    uint32_t length = 0;
    bool white = board.whiteToMove();
    while (length < line.length && length < MAX_LINE) {
        const MoveWord planned = line.moves[length];
        MoveWord move = 0;
        // Only the planned squares are used; the word played is the one the lookup fills in.
        if (!findLegalMove(board, white, moveSrc(planned), moveDst(planned), move) ||
            capturesKing(board, move)) {
            break;
        }
        bool kingCaptured = false;
        if (board.forwardMove(move, kingCaptured) != MOVE_OK) break;
        ++length;
        white = !white;
    }
    // The side flips only after an accepted move, so it is right after a break too: if the third
    // move is refused, length is 2 and the starting side is tested.
    LegalMoves legal;
    listLegalMoves(board, white, legal);
    const bool mated = legal.count == 0 && isKingAttacked(board, white);
    return {length, mated};
}
