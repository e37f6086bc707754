#pragma once

#include <cstdint>

#include "board/chesspiece.h"
#include "board/move_word.h"
#include "board/position.h"
#include "movegen/movegen.h"

// The one way to ask the generators for the moves of a piece and of a side, in the
// order that the search, the rules, the board's own move check and the tests all
// take them: pieces in set order, destinations in generator order.

// The destination entries of one piece on the board, as its generator lists them;
// -1 when its record's id names no piece, which only a board spoiled by hand holds.
inline int32_t listPieceMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    return isPieceId(piece.m_type) ? moveGenerators[piece.m_type](piece, board, list) : -1;
}

// The place in a piece's list of its first entry that lands on `dst`; `count` when
// none does (or the list is empty, -1 included).
inline int32_t findEntryTo(const int32_t* entries, int32_t count, Square dst) {
    int32_t match = 0;
    while (match < count && (entries[match] & ENTRY_SQUARE_MASK) != dst)
        ++match;
    return match < count ? match : count;
}

// Hands each live piece of `side` with a generator, in set order, to
// `visit(piece, entries, count)` with its destination entries. When `visit`
// returns true the loop ends there and returns true; otherwise it returns false.
template <class Visit>
bool visitSideMoves(const ChessPiece* side, ChessPiece* const* board, Visit&& visit) {
    int32_t entries[MAX_DESTINATIONS];
    for (int32_t index = 0; index < PIECES_PER_SIDE; ++index) {
        const ChessPiece& piece = side[index];
        if (!piece.m_alive) continue;
        const int32_t count = listPieceMoves(piece, board, entries);
        if (count >= 0 && visit(piece, entries, count)) return true;
    }
    return false;
}
