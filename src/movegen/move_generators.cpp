#include "movegen/movegen.h"

// Both colours share a generator; each reads the colour from the piece it is given.
// clang-format off
const MoveGenerator moveGenerators[piece_id::COUNT] = {
    nullptr,
    generatePawnMoves, generateKnightMoves, generateBishopMoves,  // white
    generateRookMoves, generateQueenMoves,  generateKingMoves,
    generatePawnMoves, generateKnightMoves, generateBishopMoves,  // black
    generateRookMoves, generateQueenMoves,  generateKingMoves,
};
// clang-format on
