/*
 * Tests castling and en passant against the position before the move, since both answers depend on
 * what making it would change; other moves pass.
 */
#include "search/interface_rules.h"

#include "board/castling.h"
#include "movegen/attacks.h"

bool breaksInterfaceRules(const ChessBoard& board, MoveWord move) {
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    const ChessPiece* mover = board.m_board[src];
    if (mover == nullptr) return false;
    const bool white = mover->isWhite();
    if (isCastlingMove(move)) {
        const CastlingRow* row = findCastlingRow(white, dst);
        // The rook lands on the square the king crosses: f1 when White castles from e1 to g1. The
        // king's own destination is not tested here.
        return row != nullptr && (isSquareAttacked(board.m_board, src, !white) ||
                                  isSquareAttacked(board.m_board, row->rookTo, !white));
    }
    if (isEnPassantMove(move)) {
        // The pawn beside moved once; that move must be the last one on the board.
        const ChessPiece* victim = board.m_board[ChessBoard::enPassantVictim(white, dst)];
        return victim == nullptr || victim->m_serial[1] != board.m_moveSerial;
    }
    return false;
}
