#pragma once

#include <cstdint>

#include "board/engine_check.h"
#include "board/square.h"

// Piece ids index the catalogue, the generator table and every colour or value
// lookup. A black id is the white id plus BLACK_OFFSET.
namespace piece_id {
constexpr int32_t EMPTY = 0;
constexpr int32_t WHITE_PAWN = 1, WHITE_KNIGHT = 2, WHITE_BISHOP = 3;
constexpr int32_t WHITE_ROOK = 4, WHITE_QUEEN = 5, WHITE_KING = 6;
constexpr int32_t BLACK_PAWN = 7, BLACK_KNIGHT = 8, BLACK_BISHOP = 9;
constexpr int32_t BLACK_ROOK = 10, BLACK_QUEEN = 11, BLACK_KING = 12;
constexpr int32_t BLACK_OFFSET = 6;
constexpr int32_t FIRST = WHITE_PAWN;
constexpr int32_t LAST = BLACK_KING;
constexpr int32_t COUNT = 13;
}  // namespace piece_id

constexpr bool isPieceId(int32_t id) {
    return id >= piece_id::FIRST && id <= piece_id::LAST;
}
constexpr bool isKingId(int32_t id) {
    return id == piece_id::WHITE_KING || id == piece_id::BLACK_KING;
}

constexpr int PIECE_NAME_SIZE = 22;

struct PieceInfo {
    int32_t id;
    int32_t value;  // in pawns; the evaluation counts it times 100
    uint8_t isWhite;
    char symbol;
    char name[PIECE_NAME_SIZE];
};

// One row per piece id. The king weighs 655 pawns, so a lost king outweighs
// everything else on the board together.
// clang-format off
constexpr PieceInfo PIECE_CATALOGUE[piece_id::COUNT] = {
    {0,    0, 1, '.', "Empty"},
    {1,    1, 1, 'P', "White Pawn"},
    {2,    3, 1, 'N', "White Knight"},
    {3,    3, 1, 'B', "White Bishop"},
    {4,    5, 1, 'R', "White Rook"},
    {5,    9, 1, 'Q', "White Queen"},
    {6,  655, 1, 'K', "White King"},
    {7,    1, 0, 'p', "Black Pawn"},
    {8,    3, 0, 'n', "Black Knight"},
    {9,    3, 0, 'b', "Black Bishop"},
    {10,   5, 0, 'r', "Black Rook"},
    {11,   9, 0, 'q', "Black Queen"},
    {12, 655, 0, 'k', "Black King"},
};
// clang-format on

constexpr bool isWhiteId(int32_t id) {
    return PIECE_CATALOGUE[id].isWhite != 0;
}

// The id whose catalogue symbol is `symbol` (PNBRQK for White, pnbrqk for Black), or
// EMPTY for any other character.
constexpr int32_t pieceIdOfSymbol(char symbol) {
    for (int32_t id = piece_id::FIRST; id <= piece_id::LAST; ++id) {
        if (PIECE_CATALOGUE[id].symbol == symbol) return id;
    }
    return piece_id::EMPTY;
}

// Entries in a piece's position history: the start square plus up to 245 moves.
constexpr int32_t MAX_HISTORY = 246;

// One physical piece of one game. Its history of squares, each stamped with the
// serial of the move that made it, is what lets a move be taken back and lets the
// pawn generator recognise an en passant chance.
struct ChessPiece {
    int32_t m_type = piece_id::EMPTY;
    int32_t m_curPos = NO_SQUARE;
    int32_t m_nMoves = 0;  // index of the current entry in m_pos
    int32_t m_pos[MAX_HISTORY] = {};
    int32_t m_serial[MAX_HISTORY] = {};
    int32_t* m_pDimension = nullptr;  // the owning board's edge length
    bool m_alive = false;

    // Gives the piece its id and start square; a square out of range changes nothing.
    void place(int32_t type, int32_t pos);

    // Appends a history entry. Returns 1, or 0 when `pos` is out of range. The caller
    // checks hasHistoryRoom first: the record is never written past its last entry.
    int32_t pushPosition(int32_t pos, int32_t serial) {
        if (!isSquareInRange(pos)) return 0;
        CHESSPIECE_CHECK(hasHistoryRoom(), "m_nMoves < 246-1");
        ++m_nMoves;
        m_pos[m_nMoves] = pos;
        m_serial[m_nMoves] = serial;
        m_curPos = pos;
        return 1;
    }

    // Drops the last history entry, going back to `pos`, which must be the entry
    // before it. Returns 1, or 0 when `pos` is out of range.
    int32_t popPosition(int32_t pos) {
        if (!isSquareInRange(pos)) return 0;
        CHESSPIECE_CHECK(m_nMoves > 0, "m_nMoves > 0");
        --m_nMoves;
        CHESSPIECE_CHECK(pos == m_pos[m_nMoves], "pos == m_pos[m_nMoves]");
        m_curPos = pos;
        return 1;
    }

    // The same for the search's walk, unchecked: its moves come from the generators,
    // onto squares of the board, once historyBlocks has let them through, and it
    // takes back only what it made; TreeWalk::suits checked the records at its entry.
    void pushListed(int32_t pos, int32_t serial) {
        ++m_nMoves;
        m_pos[m_nMoves] = pos;
        m_serial[m_nMoves] = serial;
        m_curPos = pos;
    }
    void popListed(int32_t pos) {
        --m_nMoves;
        m_curPos = pos;
    }

    // True while one more move fits into the history.
    bool hasHistoryRoom() const { return m_nMoves < MAX_HISTORY - 1; }

    // -1 (no square) passes, as does every square of the board.
    bool isSquareInRange(int32_t pos) const {
        const int32_t dimension = *m_pDimension;
        return pos >= NO_SQUARE && pos < dimension * dimension;
    }

    bool isWhite() const { return isWhiteId(m_type); }
};
