/*
 * Fills a caller's list with rook, bishop or queen destinations, each stopping at the first
 * occupied square of a ray.
 */
#include "movegen/destinations.h"
#include "movegen/generator_common.h"
#include "movegen/movegen.h"

int32_t generateRookMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    return listDestinations(piece, board, list, [](auto white, auto&&... args) {
        destinations::rook<decltype(white)::value>(args...);
    });
}

// Diagonals are swept in pairs, nearest squares first, whereas a rook finishes each ray in turn.
int32_t generateBishopMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    return listDestinations(piece, board, list, [](auto white, auto&&... args) {
        destinations::bishop<decltype(white)::value>(args...);
    });
}

int32_t generateQueenMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    return listDestinations(piece, board, list, [](auto white, auto&&... args) {
        destinations::queen<decltype(white)::value>(args...);
    });
}
