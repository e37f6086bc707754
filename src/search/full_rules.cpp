/*
 * Narrows what the generators list to the moves that may be played. Listing and lookup pass
 * candidates to isLegalMove, which first asks breaksInterfaceRules about the untouched position
 * and then tries the move on the board itself. A query therefore changes the board and restores
 * it, so nothing else may use the board meanwhile.
 */
#include "search/full_rules.h"

#include "board/status.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/interface_rules.h"

namespace {

Square kingSquare(const ChessBoard& board, bool white) {
    const ChessPiece* set = white ? board.m_whitePieces : board.m_blackPieces;
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        if (set[i].m_alive && isKingId(set[i].m_type)) return set[i].m_curPos;
    }
    return NO_SQUARE;
}

// Makes the move, looks at the mover's king and takes the move back. The engine's
// diagnostics stay quiet: a refusal here is an answer, not a fault.
bool leavesKingAttacked(ChessBoard& board, MoveWord move, bool white) {
    FILE* const log = board.m_log;
    board.setLogFile(nullptr);
    bool kingCaptured = false;
    // Making the move can write into the word, and reverseMove needs the word as made, so the
    // caller's stays untouched.
    MoveWord made = move;
    // Stands if the board refuses the move, which makes a refused move illegal.
    bool attacked = true;
    if (board.forwardMove(made, kingCaptured) == MOVE_OK) {
        // Looked up after the move, so a king that moved is tested on its new square; a side
        // without a king passes.
        const Square king = kingSquare(board, white);
        attacked = king != NO_SQUARE && isSquareAttacked(board.m_board, king, !white);
        board.reverseMove(made);
    }
    board.setLogFile(log);
    return attacked;
}

}  // namespace

bool isLegalMove(ChessBoard& board, MoveWord move) {
    const ChessPiece* piece = board.m_board[moveSrc(move)];
    if (piece == nullptr) return false;
    return !breaksInterfaceRules(board, move) && !leavesKingAttacked(board, move, piece->isWhite());
}

void listLegalMoves(ChessBoard& board, bool white, LegalMoves& list) {
    list.count = 0;
    ChessPiece* const set = white ? board.m_whitePieces : board.m_blackPieces;
    if (set == nullptr) return;
    int32_t entries[MAX_DESTINATIONS];
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        const ChessPiece& piece = set[i];
        if (!piece.m_alive || !isPieceId(piece.m_type)) continue;
        const int32_t count = moveGenerators[piece.m_type](piece, board.m_board, entries);
        for (int32_t e = 0; e < count; ++e) {
            const MoveWord move = makeMoveWord(piece.m_curPos, entries[e]);
            // The entries listed before the loop stay valid only because each trial is taken back.
            if (isLegalMove(board, move)) list.moves[list.count++] = move;
        }
    }
}

bool findLegalMove(ChessBoard& board, bool white, Square src, Square dst, MoveWord& move) {
    const ChessPiece* piece = board.m_board[src];
    if (piece == nullptr || !isPieceId(piece->m_type) || piece->isWhite() != white) return false;
    int32_t entries[MAX_DESTINATIONS];
    const int32_t count = moveGenerators[piece->m_type](*piece, board.m_board, entries);
    for (int32_t e = 0; e < count; ++e) {
        if ((entries[e] & ENTRY_SQUARE_MASK) != dst) continue;
        const MoveWord word = makeMoveWord(src, entries[e]);
        // The first entry for the square decides, and the caller's word is written only on
        // success.
        if (!isLegalMove(board, word)) return false;
        move = word;
        return true;
    }
    return false;
}
