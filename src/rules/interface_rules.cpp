#include "rules/interface_rules.h"

#include <algorithm>

#include "board/castling.h"
#include "movegen/attacks.h"

namespace {

// The square of the colour's king on these squares, or NO_SQUARE.
Square kingSquare(ChessPiece* const* squares, bool white) {
    const int32_t king = white ? piece_id::WHITE_KING : piece_id::BLACK_KING;
    for (Square square = 0; square < SQUARE_COUNT; ++square) {
        if (squares[square] != nullptr && squares[square]->m_type == king) return square;
    }
    return NO_SQUARE;
}

bool kingAttackedOn(ChessPiece* const* squares, bool white) {
    const Square king = kingSquare(squares, white);
    return king != NO_SQUARE && isSquareAttacked(squares, king, !white);
}

bool castlesUnderAttack(const Position& board, MoveWord move, bool white) {
    const CastlingRow* row = findCastlingRow(white, moveDst(move));
    return row != nullptr && (isSquareAttacked(board.m_board, moveSrc(move), !white) ||
                              isSquareAttacked(board.m_board, row->rookTo, !white));
}

// The pawn beside moved once; that move must be the last one on the board.
bool takesEnPassantLate(const Position& board, MoveWord move, bool white) {
    const ChessPiece* victim = board.m_board[Position::enPassantVictim(white, moveDst(move))];
    return victim == nullptr || victim->m_serial[1] != board.m_moveSerial;
}

// Only where the pieces stand counts for an attack, so the move is made on a copy of
// the squares: the mover, an en passant victim, a castling rook.
bool leavesKingAttacked(const Position& board, MoveWord move, bool white) {
    ChessPiece* squares[SQUARE_COUNT];
    std::copy(board.m_board, board.m_board + SQUARE_COUNT, squares);
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    if (isEnPassantMove(move)) squares[Position::enPassantVictim(white, dst)] = nullptr;
    if (isCastlingMove(move)) {
        if (const CastlingRow* row = findCastlingRow(white, dst)) {
            squares[row->rookTo] = squares[row->rookFrom];
            squares[row->rookFrom] = nullptr;
        }
    }
    squares[dst] = squares[src];
    squares[src] = nullptr;
    return kingAttackedOn(squares, white);
}

}  // namespace

bool breaksInterfaceRules(const Position& board, MoveWord move) {
    const ChessPiece* mover = board.m_board[moveSrc(move)];
    if (mover == nullptr) return false;
    const bool white = mover->isWhite();
    if (isCastlingMove(move) && castlesUnderAttack(board, move, white)) return true;
    if (isEnPassantMove(move) && takesEnPassantLate(board, move, white)) return true;
    return leavesKingAttacked(board, move, white);
}

bool isKingAttacked(const Position& board, bool white) {
    return kingAttackedOn(board.m_board, white);
}
