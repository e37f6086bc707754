#pragma once

#include <cstdint>

#include "board/chesspiece.h"
#include "board/square.h"

// The walk's view of the board for the generators (see movegen/generator_common.h):
// a copy of the squares as piece ids, 0 for empty, which the walk keeps in step with
// the squares move by move. Colour tests and capture values come from the ids
// without going through the piece records; en passant and castling tests still
// read the records.
struct IdBoard {
    const int8_t* ids;
    ChessPiece* const* squares;

    bool empty(Square square) const { return ids[square] == piece_id::EMPTY; }
    // Only asked of occupied squares: black ids follow the white ones.
    template <bool White>
    bool enemy(Square square) const {
        return White ? ids[square] >= piece_id::BLACK_PAWN : ids[square] < piece_id::BLACK_PAWN;
    }
    int32_t id(Square square) const { return ids[square]; }
    const ChessPiece* piece(Square square) const { return squares[square]; }
};
