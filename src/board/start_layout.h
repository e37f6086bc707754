#pragma once

#include <cstdint>

#include "board/chesspiece.h"
#include "board/square.h"

// Where newGame puts each record of the two piece sets. The search visits the pieces
// in slot order, so the layout is part of the engine's behaviour, and a set-up
// position follows it too.
namespace start_layout {

// Slots 0..7 hold the back rank, 8..15 the pawns.
constexpr int32_t PAWN_SLOTS_BEGIN = BOARD_EDGE;

// The back rank from the a-file to the h-file, as white ids.
constexpr int32_t BACK_RANK[BOARD_EDGE] = {
    piece_id::WHITE_ROOK, piece_id::WHITE_KNIGHT, piece_id::WHITE_BISHOP, piece_id::WHITE_QUEEN,
    piece_id::WHITE_KING, piece_id::WHITE_BISHOP, piece_id::WHITE_KNIGHT, piece_id::WHITE_ROOK,
};

// White slot i starts on square i; black slot k on square 63 - k, so the black set
// runs from h8 towards a8 and then from h7 towards a7.
constexpr Square startSquare(bool white, int32_t slot) {
    return white ? slot : SQUARE_COUNT - 1 - slot;
}

// The piece that starts on a square of the first two or the last two ranks.
constexpr int32_t startKind(Square square) {
    const int32_t rank = rankOf(square);
    if (rank == 1) return piece_id::WHITE_PAWN;
    if (rank == BOARD_EDGE - 2) return piece_id::BLACK_PAWN;
    const int32_t white = BACK_RANK[fileOf(square)];
    return rank == 0 ? white : white + piece_id::BLACK_OFFSET;
}

constexpr int32_t slotKind(bool white, int32_t slot) {
    return startKind(startSquare(white, slot));
}

}  // namespace start_layout
