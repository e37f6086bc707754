#include "rules/full_rules.h"

#include "board/position_make.h"
#include "movegen/movegen.h"
#include "rules/interface_rules.h"

// A move the board would refuse because a history is full is no move of this game,
// whatever the rules of chess say: counting or offering it would promise a move the
// engine cannot make.
bool isLegalMove(const Position& board, MoveWord move) {
    const ChessPiece* piece = board.m_board[moveSrc(move)];
    return piece != nullptr &&
           !board.historyBlocks(*piece, moveEntry(move) & ENTRY_FLAGS, moveDst(move)) &&
           !breaksInterfaceRules(board, move);
}

void listLegalMoves(const Position& board, bool white, LegalMoves& list) {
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
            if (isLegalMove(board, move)) list.moves[list.count++] = move;
        }
    }
}

bool findLegalMove(const Position& board, bool white, Square src, Square dst, MoveWord& move) {
    const ChessPiece* piece = board.m_board[src];
    if (piece == nullptr || !isPieceId(piece->m_type) || piece->isWhite() != white) return false;
    int32_t entries[MAX_DESTINATIONS];
    const int32_t count = moveGenerators[piece->m_type](*piece, board.m_board, entries);
    for (int32_t e = 0; e < count; ++e) {
        if ((entries[e] & ENTRY_SQUARE_MASK) != dst) continue;
        const MoveWord word = makeMoveWord(src, entries[e]);
        if (!isLegalMove(board, word)) return false;
        move = word;
        return true;
    }
    return false;
}
