/*
 * Changes the board, the jail, the piece histories and the move serial for one move, and restores
 * them. applyListedMove writes into the move word what the take-back needs, the jail slot and the
 * promotion marker, so takeBackMove must get that same word. Castling and en passant reach the
 * first method through `flags` but the second through the word, so a caller has to see that the
 * word carries them. Moves are taken back in the reverse order of making.
 */
#pragma once

// The board changes of making and taking back a move, written once for forwardMove
// and reverseMove and for the search's tree walk, which makes the moves its
// generators list without validating them again. Inline, so the walk's hot path
// pays no call.

#include "board/castling.h"
#include "board/engine_check.h"
#include "board/position.h"

// Returns JAIL_SIZE when every slot is taken, so callers check the result before using it as an
// index.
inline uint32_t Position::lowestFreeJailSlot() const {
    uint32_t i = 0;
    while (i < JAIL_SIZE && m_jail[i] != nullptr)
        ++i;
    return i;
}

// A piece whose history is full stays where it is, and so does a castling king whose
// rook's history is full: refusing the move keeps every record within bounds.
inline bool Position::historyBlocks(const ChessPiece& piece, int32_t flags, Square dst) const {
    if (!piece.hasHistoryRoom()) return true;
    if ((flags & ENTRY_CASTLING) == 0) return false;
    const CastlingRow* castling = findCastlingRow(piece.isWhite(), dst);
    const ChessPiece* rook = castling ? m_board[castling->rookFrom] : nullptr;
    return rook != nullptr && !rook->hasHistoryRoom();
}

// A history entry for a listed move, checked or as the walk makes it.
template <bool Checked>
inline void pushHistory(ChessPiece& piece, Square square, int32_t serial) {
    // Chosen at compile time, so the unchecked form carries no test of the flag.
    if constexpr (Checked) {
        piece.pushPosition(square, serial);
    } else {
        piece.pushListed(square, serial);
    }
}
template <bool Checked>
inline void popHistory(ChessPiece& piece, Square square) {
    if constexpr (Checked) {
        piece.popPosition(square);
    } else {
        piece.popListed(square);
    }
}

// The source square must hold a piece and the move must come from its generator; neither is
// checked here. `kingCaptured` is only ever set to true, so the caller clears it beforehand.
template <bool Checked>
inline void Position::applyListedMove(MoveWord& move, int32_t flags, bool& kingCaptured) {
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    ChessPiece* const piece = m_board[src];
    ChessPiece* const target = m_board[dst];
    const bool whiteMover = piece->isWhite();
    // A castling king and its rook are both recorded under this one serial.
    const int32_t serial = ++m_moveSerial;

    uint32_t jail = NO_JAIL;
    if (target != nullptr) {
        jail = lowestFreeJailSlot();
        CHESSBOARD_CHECK(jail < JAIL_SIZE, "i < 32");
        if (isKingId(target->m_type)) kingCaptured = true;
        m_jail[jail] = target;
        target->m_alive = false;
    }
    // Written for quiet moves too, so that NO_JAIL replaces a slot left in the word by an earlier
    // use.
    move = withJail(move, jail);

    pushHistory<Checked>(*piece, dst, serial);
    m_board[dst] = piece;
    m_board[src] = nullptr;

    if (promotes(piece->m_type, dst)) {
        piece->m_type = promotedId(whiteMover, promotionKind(move));
        // Without the marker the take-back would leave the promoted piece on the board instead of
        // a pawn.
        move = withPromotion(move);
    }

    if (flags & ENTRY_CASTLING) {
        if (const CastlingRow* castling = findCastlingRow(whiteMover, dst)) {
            if (ChessPiece* const rook = m_board[castling->rookFrom]) {
                m_board[castling->rookTo] = rook;
                m_board[castling->rookFrom] = nullptr;
                pushHistory<Checked>(*rook, castling->rookTo, serial);
            }
        }
    }

    if (flags & ENTRY_EN_PASSANT) {
        // The victim is not on the destination, so the capture code above has not seen it. A white
        // pawn going from e5 to d6, square 43, takes the pawn on d5, square 43 - 8 = 35.
        const Square idx = enPassantVictim(whiteMover, dst);
        CHESSBOARD_CHECK(m_board[idx] != nullptr, "m_board[idx] != 0");
        const uint32_t slot = lowestFreeJailSlot();
        CHESSBOARD_CHECK(slot < JAIL_SIZE, "i < 32");
        move = withJail(move, slot);
        m_jail[slot] = m_board[idx];
        m_jail[slot]->m_alive = false;
        m_board[idx] = nullptr;
    }
}

// The destination must hold the piece that moved; reverseMove tests this first, direct callers
// must ensure it.
template <bool Checked>
inline void Position::takeBackMove(MoveWord& move) {
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    ChessPiece* const piece = m_board[dst];
    m_board[src] = piece;
    popHistory<Checked>(*piece, src);
    // Emptied first and refilled at the end if the move captured a piece here.
    m_board[dst] = nullptr;

    const bool white = piece->isWhite();
    if (isPromotionMove(move)) piece->m_type = white ? piece_id::WHITE_PAWN : piece_id::BLACK_PAWN;

    if (isCastlingMove(move)) {
        if (const CastlingRow* castling = findCastlingRow(white, dst)) {
            ChessPiece* const rook = m_board[castling->rookTo];
            m_board[castling->rookFrom] = rook;
            m_board[castling->rookTo] = nullptr;
            popHistory<Checked>(*rook, castling->rookFrom);
        }
    }

    if (isEnPassantMove(move)) {
        const Square idx = enPassantVictim(white, dst);
        CHESSBOARD_CHECK(m_board[idx] == nullptr, "m_board[idx] == 0");
        const uint32_t jail_id = moveJail(move);
        CHESSBOARD_CHECK(jail_id != NO_JAIL, "jail_id != 31");
        m_board[idx] = m_jail[jail_id];
        m_board[idx]->m_alive = true;
        m_jail[jail_id] = nullptr;
        // Clearing the slot keeps the ordinary capture step below from looking for a second piece
        // to put on the destination.
        move = withJail(move, NO_JAIL);
    }

    const uint32_t jail_id = moveJail(move);
    if (jail_id != NO_JAIL) {
        CHESSBOARD_CHECK(m_jail[jail_id] != nullptr, "m_jail[jail_id] != 0");
        m_board[dst] = m_jail[jail_id];
        m_board[dst]->m_alive = true;
        m_jail[jail_id] = nullptr;
    }
    // The next move made gets the serial that this one had.
    --m_moveSerial;
}
