#pragma once

#include <cstdint>
#include <type_traits>

#include "board/chesspiece.h"
#include "board/square.h"

// Pieces are handed to the generators on the board; a piece without a square has
// nothing to list.
inline bool standsOnBoard(const ChessPiece& piece) {
    return static_cast<uint32_t>(piece.m_curPos) < static_cast<uint32_t>(SQUARE_COUNT);
}

// The generators read the board through a view: whether a square is empty, whether
// its occupant is an enemy of a mover of the given colour, the occupant's id, and
// its record. This view reads the board's own squares.
struct PieceBoard {
    ChessPiece* const* squares;

    bool empty(Square square) const { return squares[square] == nullptr; }
    template <bool White>
    bool enemy(Square square) const {
        return isWhiteId(squares[square]->m_type) != White;
    }
    int32_t id(Square square) const { return squares[square]->m_type; }
    const ChessPiece* piece(Square square) const { return squares[square]; }
};

// The generators hand every destination entry to a receiver, with the id of the
// piece the move captures (EMPTY for none). This one writes the entries into the
// caller's destination list.
struct EntryList {
    int32_t* list;
    int32_t count = 0;

    void add(int32_t entry, int32_t /*capturedId*/) { list[count++] = entry; }
};

// A public generator: the caller's list filled by one of the generators of
// destinations.h for the piece's colour. `generate` is called with
// std::true_type for a white piece and std::false_type for a black one.
template <class Generate>
inline int32_t listDestinations(const ChessPiece& piece, ChessPiece* const* board, int32_t* list,
                                Generate generate) {
    if (list == nullptr || !standsOnBoard(piece)) return 0;
    EntryList entries{list};
    const PieceBoard view{board};
    if (piece.isWhite()) {
        generate(std::true_type{}, piece, view, entries);
    } else {
        generate(std::false_type{}, piece, view, entries);
    }
    return entries.count;
}
