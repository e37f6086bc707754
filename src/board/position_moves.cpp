#include <cstdio>

#include "board/move_text.h"
#include "board/position.h"
#include "board/position_make.h"
#include "board/status.h"
#include "movegen/side_moves.h"

int32_t Position::forwardMove(MoveWord& move, bool& kingCaptured) {
    int32_t flags = 0;
    return makeCheckedMove(move, flags, kingCaptured);
}

int32_t Position::makeCheckedMove(MoveWord& move, int32_t& flags, bool& kingCaptured) {
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    ChessPiece* const piece = m_board[src];

    if (piece == nullptr) {
        if (m_log) std::fprintf(m_log, "forwardMove - move error src:%d invalid\n", src);
        return MOVE_ERR_INVALID_SRC;
    }
    int32_t entries[MAX_DESTINATIONS];
    const int32_t count = listPieceMoves(*piece, m_board, entries);
    if (count <= 0) {
        if (m_log) std::fprintf(m_log, "forwardMove - dst possible moves: %d\n", count);
        return MOVE_ERR_INVALID_DST;
    }
    const int32_t match = findEntryTo(entries, count, dst);
    if (match == count) {
        if (m_log) std::fputs("forwardMove - move error dst invalid\n", m_log);
        return MOVE_ERR_INVALID_DST;
    }
    // The generator's entry, not the word, says whether the king castles or the
    // pawn captures en passant: a move typed as text carries no flags.
    flags = entries[match] & ENTRY_FLAGS;
    if (historyBlocks(*piece, flags, dst)) {
        if (m_log) std::fputs("forwardMove - move error history full\n", m_log);
        return MOVE_ERR_OUT_OF_BOUNDS;
    }

    applyListedMove(move, flags, kingCaptured);
    // A kind only means something once the pawn became it.
    if (!isPromotionMove(move)) move = withPromotionKind(move, PromotionKind::QUEEN);
    return MOVE_OK;
}

int32_t Position::reverseMove(MoveWord& move) {
    if (m_board[moveDst(move)] == nullptr) {
        // With a log the take-back of a move that was never made is a broken
        // pairing and fatal; without one it is reported by status alone.
        if (m_log) {
            std::fputs("reverseMove - move error dst invalid\n", m_log);
            CHESSBOARD_CHECK(false, "0");
        }
        return MOVE_ERR_INVALID_DST;
    }

    takeBackMove(move);
    return MOVE_OK;
}

int32_t Position::userMove(const char* text) {
    MoveWord move = 0;
    const int32_t parsed = parseMoveText(text, move);
    if (parsed != MOVE_OK) return parsed;
    return userMove(move);
}

int32_t Position::userMove(MoveWord move) {
    bool kingCaptured = false;  // a typed move may take a king; nobody asks
    int32_t flags = 0;
    const int32_t status = makeCheckedMove(move, flags, kingCaptured);
    // The recorded word carries the generator's flags, so that its take-back moves
    // the rook, or the pawn taken en passant, back as well.
    if (status == MOVE_OK) recordMove(withEntryFlags(move, flags));
    return status;
}

int32_t Position::playMove(MoveWord& move) {
    bool kingCaptured = false;  // the search chose the move; nobody asks
    const int32_t status = forwardMove(move, kingCaptured);
    if (status == MOVE_OK) recordMove(move);
    return status;
}

void Position::recordMove(MoveWord move) {
    m_record.push(move);
    passTurn();
}

bool Position::takeBack() {
    if (m_record.empty()) return false;
    MoveWord move = m_record.pop();
    reverseMove(move);
    m_gamePly = previousPly(m_gamePly);
    return true;
}

void Position::logMoveError(int32_t code) const {
    if (m_log == nullptr) return;
    const char* text = "ERROR: unknown\n";
    switch (code) {
        case MOVE_ERR_INVALID_DST:
            text = "ERROR: invalid dst piece\n";
            break;
        case MOVE_ERR_INVALID_SRC:
            text = "ERROR: invalid src piece\n";
            break;
        case MOVE_ERR_OUT_OF_BOUNDS:
            text = "ERROR: tried to move out of bounds\n";
            break;
        default:
            break;
    }
    std::fputs(text, m_log);
}
