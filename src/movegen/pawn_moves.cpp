/*
 * Fills a caller's list with pawn destinations; a step onto the last rank is a plain entry.
 */
#include "movegen/destinations.h"
#include "movegen/generator_common.h"
#include "movegen/movegen.h"

int32_t generatePawnMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    return listDestinations(piece, board, list, [](auto white, auto&&... args) {
        destinations::pawn<decltype(white)::value>(args...);
    });
}
