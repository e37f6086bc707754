/*
 * Makes and takes back moves on the board, with their captures, promotions, castling and en
 * passant. userMove parses text into a word and hands it to forwardMove, which checks it against
 * the piece's generator before changing the board. forwardMove writes the jail slot and the
 * promotion mark into the caller's word, and reverseMove needs that same word to undo the move.
 * Take-backs must run in the reverse order of the moves, because the piece histories and the move
 * serial work as stacks.
 */
#include <cstdio>

#include "board/castling.h"
#include "board/chessboard.h"
#include "board/move_text.h"
#include "board/status.h"
#include "movegen/movegen.h"

// Returns JAIL_SIZE when no slot is free, so callers check the result before using it. Take-backs
// empty slots again, and the scan reuses the lowest one.
uint32_t ChessBoard::lowestFreeJailSlot() const {
    uint32_t i = 0;
    while (i < JAIL_SIZE && m_jail[i] != nullptr)
        ++i;
    return i;
}

int32_t ChessBoard::forwardMove(MoveWord& move, bool& kingCaptured) {
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    ChessPiece* const piece = m_board[src];
    ChessPiece* const target = m_board[dst];

    if (piece == nullptr) {
        if (m_log) std::fprintf(m_log, "forwardMove - move error src:%d invalid\n", src);
        return MOVE_ERR_INVALID_SRC;
    }
    int32_t entries[MAX_DESTINATIONS];
    // The id check guards the table index; a record without a valid id gives -1 and is refused
    // like a piece with no moves.
    const int32_t count =
        isPieceId(piece->m_type) ? moveGenerators[piece->m_type](*piece, m_board, entries) : -1;
    if (count <= 0) {
        if (m_log) std::fprintf(m_log, "forwardMove - dst possible moves: %d\n", count);
        return MOVE_ERR_INVALID_DST;
    }
    int32_t match = 0;
    // The mask drops the flag bits: a castling entry for square 6 is 0x86, which masks to 6.
    while (match < count && (entries[match] & ENTRY_SQUARE_MASK) != dst)
        ++match;
    if (match == count) {
        if (m_log) std::fputs("forwardMove - move error dst invalid\n", m_log);
        return MOVE_ERR_INVALID_DST;
    }
    // The generator's entry, not the word, says whether the king castles or the
    // pawn captures en passant: a move typed as text carries no flags.
    const int32_t flags = entries[match] & ENTRY_FLAGS;
    const bool whiteMover = piece->isWhite();
    const CastlingRow* castling =
        (flags & ENTRY_CASTLING) ? findCastlingRow(whiteMover, dst) : nullptr;
    ChessPiece* const rook = castling ? m_board[castling->rookFrom] : nullptr;

    // A piece whose history is full stays where it is: refusing the move keeps its
    // record within bounds and the game intact.
    if (!piece->hasHistoryRoom() || (rook != nullptr && !rook->hasHistoryRoom())) {
        if (m_log) std::fputs("forwardMove - move error history full\n", m_log);
        return MOVE_ERR_OUT_OF_BOUNDS;
    }

    // The refusals lie above this point, so a refused move leaves the serial and the word
    // untouched.
    const int32_t serial = ++m_moveSerial;
    if (target != nullptr) {
        const uint32_t i = lowestFreeJailSlot();
        CHESSBOARD_CHECK(i < JAIL_SIZE, "i < 32");
        move = withJail(move, i);
        // The flag is set here but not cleared, so the caller must start it at false.
        if (isKingId(target->m_type)) kingCaptured = true;
        m_jail[i] = target;
        target->m_alive = false;
        m_board[dst] = nullptr;
    } else {
        // A word fresh from text holds 0 in this field, which is a real slot, so a move without a
        // capture must be marked with 31.
        move = withJail(move, NO_JAIL);
    }

    piece->pushPosition(dst, serial);
    m_board[dst] = piece;
    m_board[src] = nullptr;

    if (promotes(piece->m_type, dst)) {
        piece->m_type = queenOf(whiteMover);
        move = withPromotion(move);
    }

    if (rook != nullptr) {
        m_board[castling->rookTo] = rook;
        m_board[castling->rookFrom] = nullptr;
        // King and rook get the same serial, since castling counts as one move.
        rook->pushPosition(castling->rookTo, serial);
    }

    if (flags & ENTRY_EN_PASSANT) {
        // A white pawn going from 36 to 43 takes the pawn on 43 - 8 = 35.
        const Square idx = enPassantVictim(whiteMover, dst);
        CHESSBOARD_CHECK(m_board[idx] != nullptr, "m_board[idx] != 0");
        const uint32_t i = lowestFreeJailSlot();
        CHESSBOARD_CHECK(i < JAIL_SIZE, "i < 32");
        move = withJail(move, i);
        m_jail[i] = m_board[idx];
        m_jail[i]->m_alive = false;
        m_board[idx] = nullptr;
    }
    return MOVE_OK;
}

int32_t ChessBoard::reverseMove(MoveWord& move) {
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    ChessPiece* const piece = m_board[dst];

    if (piece == nullptr) {
        // With a log the take-back of a move that was never made is a broken
        // pairing and fatal; without one it is reported by status alone.
        if (m_log) {
            std::fputs("reverseMove - move error dst invalid\n", m_log);
            CHESSBOARD_CHECK(false, "0");
        }
        return MOVE_ERR_INVALID_DST;
    }

    m_board[src] = piece;
    // popPosition aborts unless src is the square the piece stood on before this move.
    piece->popPosition(src);
    m_board[dst] = nullptr;

    const bool white = piece->isWhite();
    if (isPromotionMove(move)) piece->m_type = white ? piece_id::WHITE_PAWN : piece_id::BLACK_PAWN;

    if (isCastlingMove(move)) {
        if (const CastlingRow* castling = findCastlingRow(white, dst)) {
            ChessPiece* const rook = m_board[castling->rookTo];
            m_board[castling->rookFrom] = rook;
            m_board[castling->rookTo] = nullptr;
            rook->popPosition(castling->rookFrom);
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
        // With the slot cleared, the capture step below is skipped; it would otherwise look for
        // the pawn in a jail slot already emptied.
        move = withJail(move, NO_JAIL);
    }

    const uint32_t jail_id = moveJail(move);
    if (jail_id != NO_JAIL) {
        CHESSBOARD_CHECK(m_jail[jail_id] != nullptr, "m_jail[jail_id] != 0");
        // dst was emptied above, so the captured piece can return; its history still ends on this
        // square.
        m_board[dst] = m_jail[jail_id];
        m_board[dst]->m_alive = true;
        m_jail[jail_id] = nullptr;
    }
    --m_moveSerial;
    return MOVE_OK;
}

int32_t ChessBoard::userMove(const char* text) {
    MoveWord move = 0;
    const int32_t parsed = parseMoveText(text, move);
    if (parsed != MOVE_OK) return parsed;
    bool kingCaptured = false;  // a typed move may take a king; nobody asks
    return forwardMove(move, kingCaptured);
}

void ChessBoard::logMoveError(int32_t code) const {
    if (m_log == nullptr) return;
    const char* text = "ERROR: unknown\n";
    switch (code) {
        case MOVE_ERR_INVALID_DST:
            text = "ERROR: invalid dst piece\n";
            break;
        case MOVE_ERR_INVALID_SRC:
            text = "ERROR: invalid src piece\n";
            break;
        // forwardMove also returns this code when a history is full.
        case MOVE_ERR_OUT_OF_BOUNDS:
            text = "ERROR: tried to move out of bounds\n";
            break;
        default:
            break;
    }
    std::fputs(text, m_log);
}
