#include "rules/full_rules.h"

#include "board/position_make.h"
#include "movegen/side_moves.h"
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
    const ChessPiece* const set = white ? board.m_whitePieces : board.m_blackPieces;
    if (set == nullptr) return;
    auto keepLegal = [&board, &list](const ChessPiece& piece, const int32_t* entries,
                                     int32_t count) {
        for (int32_t e = 0; e < count; ++e) {
            const MoveWord move = makeMoveWord(piece.m_curPos, entries[e]);
            if (isLegalMove(board, move)) list.moves[list.count++] = move;
        }
        return false;
    };
    visitSideMoves(set, board.m_board, keepLegal);
}

bool findLegalMove(const Position& board, bool white, Square src, Square dst, MoveWord& move) {
    const ChessPiece* piece = board.m_board[src];
    if (piece == nullptr || !isPieceId(piece->m_type) || piece->isWhite() != white) return false;
    int32_t entries[MAX_DESTINATIONS];
    const int32_t count = listPieceMoves(*piece, board.m_board, entries);
    const int32_t match = findEntryTo(entries, count, dst);
    if (match >= count) return false;
    const MoveWord word = makeMoveWord(src, entries[match]);
    if (!isLegalMove(board, word)) return false;
    move = word;
    return true;
}
