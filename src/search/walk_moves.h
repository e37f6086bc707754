#pragma once

// The tree walk's own make and take-back (included by tree_walk.cpp only). They do
// to the board, the pieces, the jail and the move word exactly what forwardMove and
// reverseMove do with a move from the generator, without asking the generator
// again, and keep the walk's id copy of the squares in step. A move of a piece whose
// history is full is refused, as forwardMove would, but without its diagnostic: in a
// long game the search would write one for every move of every frozen piece.

#include "board/castling.h"
#include "board/chessboard.h"
#include "board/engine_check.h"
#include "search/search_scores.h"
#include "search/tree_walk.h"

template <bool White>
inline int32_t TreeWalk::make(MoveWord& move, int32_t entry, bool& kingCaptured, IdChange& change) {
    ChessBoard& board = m_board;
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    ChessPiece* const piece = board.m_board[src];
    ChessPiece* const target = board.m_board[dst];
    const CastlingRow* const castling =
        (entry & ENTRY_CASTLING) ? findCastlingRow(White, dst) : nullptr;
    ChessPiece* const rook = castling ? board.m_board[castling->rookFrom] : nullptr;
    if (!piece->hasHistoryRoom() || (rook != nullptr && !rook->hasHistoryRoom())) return -1;

    change.mover = m_ids[src];
    change.captured = m_ids[dst];
    change.squares = squareBit(src) | squareBit(dst);
    const int32_t serial = ++board.m_moveSerial;
    int32_t gain = CAPTURE_GAIN.of[change.captured];
    uint32_t jail = NO_JAIL;
    if (target != nullptr) {
        jail = board.lowestFreeJailSlot();
        CHESSBOARD_CHECK(jail < JAIL_SIZE, "i < 32");
        if (isKingId(target->m_type)) kingCaptured = true;
        board.m_jail[jail] = target;
        target->m_alive = false;
    }
    move = withJail(move, jail);

    piece->pushPosition(dst, serial);
    board.m_board[dst] = piece;
    board.m_board[src] = nullptr;
    m_ids[src] = piece_id::EMPTY;
    m_ids[dst] = change.mover;

    if (ChessBoard::promotes(piece->m_type, dst)) {
        piece->m_type = ChessBoard::queenOf(White);
        move = withPromotion(move);
        m_ids[dst] = static_cast<int8_t>(piece->m_type);
        gain += PROMOTION_GAIN;
    }
    if (rook != nullptr) {
        board.m_board[castling->rookTo] = rook;
        board.m_board[castling->rookFrom] = nullptr;
        rook->pushPosition(castling->rookTo, serial);
        m_ids[castling->rookTo] = m_ids[castling->rookFrom];
        m_ids[castling->rookFrom] = piece_id::EMPTY;
        change.squares |= squareBit(castling->rookFrom) | squareBit(castling->rookTo);
    }
    if (entry & ENTRY_EN_PASSANT) {
        const Square idx = ChessBoard::enPassantVictim(White, dst);
        CHESSBOARD_CHECK(board.m_board[idx] != nullptr, "m_board[idx] != 0");
        jail = board.lowestFreeJailSlot();
        CHESSBOARD_CHECK(jail < JAIL_SIZE, "i < 32");
        move = withJail(move, jail);
        board.m_jail[jail] = board.m_board[idx];
        board.m_jail[jail]->m_alive = false;
        board.m_board[idx] = nullptr;
        gain += CAPTURE_GAIN.of[m_ids[idx]];
        m_ids[idx] = piece_id::EMPTY;
        change.squares |= squareBit(idx);
    }
    return gain;
}

template <bool White>
inline void TreeWalk::unmake(MoveWord& move, const IdChange& change) {
    ChessBoard& board = m_board;
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    ChessPiece* const piece = board.m_board[dst];
    board.m_board[src] = piece;
    piece->popPosition(src);
    board.m_board[dst] = nullptr;
    m_ids[src] = change.mover;
    m_ids[dst] = change.captured;

    if (isPromotionMove(move)) piece->m_type = White ? piece_id::WHITE_PAWN : piece_id::BLACK_PAWN;
    if (isCastlingMove(move)) {
        if (const CastlingRow* castling = findCastlingRow(White, dst)) {
            ChessPiece* const rook = board.m_board[castling->rookTo];
            board.m_board[castling->rookFrom] = rook;
            board.m_board[castling->rookTo] = nullptr;
            rook->popPosition(castling->rookFrom);
            m_ids[castling->rookFrom] = m_ids[castling->rookTo];
            m_ids[castling->rookTo] = piece_id::EMPTY;
        }
    }
    if (isEnPassantMove(move)) {
        const Square idx = ChessBoard::enPassantVictim(White, dst);
        CHESSBOARD_CHECK(board.m_board[idx] == nullptr, "m_board[idx] == 0");
        const uint32_t jail = moveJail(move);
        CHESSBOARD_CHECK(jail != NO_JAIL, "jail_id != 31");
        board.m_board[idx] = board.m_jail[jail];
        board.m_board[idx]->m_alive = true;
        board.m_jail[jail] = nullptr;
        move = withJail(move, NO_JAIL);
        m_ids[idx] = White ? piece_id::BLACK_PAWN : piece_id::WHITE_PAWN;
    }
    const uint32_t jail = moveJail(move);
    if (jail != NO_JAIL) {
        CHESSBOARD_CHECK(board.m_jail[jail] != nullptr, "m_jail[jail_id] != 0");
        board.m_board[dst] = board.m_jail[jail];
        board.m_board[dst]->m_alive = true;
        board.m_jail[jail] = nullptr;
    }
    --board.m_moveSerial;
}
