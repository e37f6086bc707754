/*
 * Fills a caller's list with knight or king destinations by running the shared colour templates
 * through listDestinations.
 */
#include "movegen/destinations.h"
#include "movegen/generator_common.h"
#include "movegen/movegen.h"

int32_t generateKnightMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    // The colour arrives as a type, so its value can be a template argument.
    return listDestinations(piece, board, list, [](auto white, auto&&... args) {
        destinations::knight<decltype(white)::value>(args...);
    });
}

int32_t generateKingMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    return listDestinations(piece, board, list, [](auto white, auto&&... args) {
        destinations::king<decltype(white)::value>(args...);
    });
}
