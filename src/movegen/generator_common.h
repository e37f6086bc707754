#pragma once

#include <cstdint>

#include "board/chesspiece.h"
#include "board/square.h"

// Pieces are handed to the generators on the board; a piece without a square has
// nothing to list.
inline bool standsOnBoard(const ChessPiece& piece) {
    return static_cast<uint32_t>(piece.m_curPos) < static_cast<uint32_t>(SQUARE_COUNT);
}

inline bool isEnemyOf(const ChessPiece& mover, const ChessPiece& other) {
    return PIECE_CATALOGUE[other.m_type].isWhite != PIECE_CATALOGUE[mover.m_type].isWhite;
}

// The common step of every generator: an empty target or an enemy's square is
// listed, a friend's square is not. Returns true when the target was empty, so a
// ray goes on past it.
inline bool visitTarget(const ChessPiece& mover, ChessPiece* const* board, Square target,
                        int32_t* list, int32_t& count) {
    const ChessPiece* occupant = board[target];
    if (occupant == nullptr) {
        list[count++] = target;
        return true;
    }
    if (isEnemyOf(mover, *occupant)) list[count++] = target;
    return false;
}
