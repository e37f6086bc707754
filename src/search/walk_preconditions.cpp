#include <initializer_list>

#include "movegen/generator_common.h"
#include "search/tree_walk.h"

namespace {

// A live record as a game leaves it.
bool recordSuits(const Position& board, const ChessPiece& piece, bool whiteSet) {
    return isPieceId(piece.m_type) && isWhiteId(piece.m_type) == whiteSet && standsOnBoard(piece) &&
           board.m_board[piece.m_curPos] == &piece && piece.m_nMoves >= 0 &&
           piece.m_nMoves < MAX_HISTORY && piece.m_pos[piece.m_nMoves] == piece.m_curPos &&
           piece.m_pDimension != nullptr && *piece.m_pDimension == BOARD_EDGE;
}

int32_t countOccupied(const ChessPiece* const* slots, int32_t size) {
    int32_t n = 0;
    for (int32_t i = 0; i < size; ++i)
        n += slots[i] != nullptr ? 1 : 0;
    return n;
}

}  // namespace

bool TreeWalk::suits(const Searcher& searcher) {
    const Position& board = searcher.m_position;
    const uint32_t depth = searcher.m_maxDepth;
    if (depth == 0 || depth > MAX_DEPTH || searcher.m_searchPly >= depth) return false;
    if (board.m_whitePieces == nullptr || board.m_blackPieces == nullptr) return false;
    if (searcher.m_nBestLines == 0 || searcher.m_bestLines == nullptr) return false;
    int32_t alive = 0;
    for (const bool white : {true, false}) {
        const ChessPiece* set = white ? board.m_whitePieces : board.m_blackPieces;
        for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
            if (!set[i].m_alive) continue;
            if (!recordSuits(board, set[i], white)) return false;
            ++alive;
        }
    }
    // Each live piece stands on a square of its own, so the squares hold nothing but
    // live pieces when they hold as many pieces as there are live ones.
    if (countOccupied(board.m_board, SQUARE_COUNT) != alive) return false;
    // A capture moves a live piece into the jail, so while the jail and the live
    // pieces fit into it together, it never runs out of slots.
    return countOccupied(board.m_jail, JAIL_SIZE) + alive <= static_cast<int32_t>(JAIL_SIZE);
}
