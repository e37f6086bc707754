#pragma once

// The tree walk's make and take-back (included by tree_walk.cpp only): the board's
// own mechanics for a listed move, without asking the generator again, plus the
// walk's id copy of the squares kept in step and the material the move gains. A move
// of a piece whose history is full is refused, as forwardMove would, but without its
// diagnostic: in a long game the search would write one for every move of every
// frozen piece.

#include "board/castling.h"
#include "board/chessboard.h"
#include "board/chessboard_make.h"
#include "search/search_scores.h"
#include "search/tree_walk.h"

// The castling a made move performed, going by its word's flag, or null.
template <bool White>
inline const CastlingRow* TreeWalk::castlingOf(MoveWord move) {
    return isCastlingMove(move) ? findCastlingRow(White, moveDst(move)) : nullptr;
}

template <bool White>
inline int32_t TreeWalk::make(MoveWord& move, int32_t entry, bool& kingCaptured, IdChange& change) {
    ChessBoard& board = m_board;
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    const int32_t flags = entry & ENTRY_FLAGS;
    if (board.historyBlocks(*board.m_board[src], flags, dst)) return -1;

    change.mover = m_ids[src];
    change.captured = m_ids[dst];
    change.squares = squareBit(src) | squareBit(dst);
    int32_t gain = CAPTURE_GAIN.of[change.captured];
    const Square victim = ChessBoard::enPassantVictim(White, dst);
    if (flags & ENTRY_EN_PASSANT) gain += CAPTURE_GAIN.of[m_ids[victim]];

    board.applyListedMove<false>(move, flags, kingCaptured);

    m_ids[src] = piece_id::EMPTY;
    m_ids[dst] = static_cast<int8_t>(board.m_board[dst]->m_type);
    if (m_ids[dst] != change.mover) gain += PROMOTION_GAIN;
    if (const CastlingRow* castling = castlingOf<White>(move)) {
        m_ids[castling->rookTo] = m_ids[castling->rookFrom];
        m_ids[castling->rookFrom] = piece_id::EMPTY;
        change.squares |= squareBit(castling->rookFrom) | squareBit(castling->rookTo);
    }
    if (flags & ENTRY_EN_PASSANT) {
        m_ids[victim] = piece_id::EMPTY;
        change.squares |= squareBit(victim);
    }
    return gain;
}

template <bool White>
inline void TreeWalk::unmake(MoveWord& move, const IdChange& change) {
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    const bool enPassant = isEnPassantMove(move);
    m_board.takeBackMove<false>(move);

    m_ids[src] = change.mover;
    m_ids[dst] = change.captured;
    if (const CastlingRow* castling = castlingOf<White>(move)) {
        m_ids[castling->rookFrom] = m_ids[castling->rookTo];
        m_ids[castling->rookTo] = piece_id::EMPTY;
    }
    if (enPassant) {
        m_ids[ChessBoard::enPassantVictim(White, dst)] =
            White ? piece_id::BLACK_PAWN : piece_id::WHITE_PAWN;
    }
}
