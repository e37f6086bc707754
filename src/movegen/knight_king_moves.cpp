#include "board/castling.h"
#include "board/move_word.h"
#include "movegen/generator_common.h"
#include "movegen/movegen.h"
#include "movegen/square_tables.h"

namespace {

int32_t generateSteps(const TargetList& targets, const ChessPiece& piece,
                      ChessPiece* const* board, int32_t* list) {
    int32_t count = 0;
    for (int32_t i = 0; i < targets.count; ++i) {
        visitTarget(piece, board, targets.squares[i], list, count);
    }
    return count;
}

// Only the king's and the corner piece's move counts and the squares between them
// are looked at: castling out of, through or into an attacked square is allowed.
bool castlingIsOpen(const CastlingRow& row, ChessPiece* const* board) {
    const ChessPiece* corner = board[row.rookFrom];
    if (corner == nullptr || corner->m_nMoves != 0) return false;
    for (int i = 0; i < row.emptyCount; ++i) {
        if (board[row.mustBeEmpty[i]] != nullptr) return false;
    }
    return true;
}

}  // namespace

int32_t generateKnightMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    if (list == nullptr || !standsOnBoard(piece)) return 0;
    return generateSteps(KNIGHT_TARGETS.from[piece.m_curPos], piece, board, list);
}

int32_t generateKingMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    if (list == nullptr || !standsOnBoard(piece)) return 0;
    int32_t count = generateSteps(KING_TARGETS.from[piece.m_curPos], piece, board, list);
    if (piece.m_nMoves != 0) return count;
    const bool white = piece.isWhite();
    for (const CastlingRow& row : CASTLING_ROWS) {
        if (row.white == white && castlingIsOpen(row, board)) {
            list[count++] = row.kingTo | ENTRY_CASTLING;
        }
    }
    return count;
}
