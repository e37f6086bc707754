#include "movegen/movegen.h"

const MoveGenerator moveGenerators[piece_id::COUNT] = {
    nullptr,
    generatePawnMoves,   generateKnightMoves, generateBishopMoves,
    generateRookMoves,   generateQueenMoves,  generateKingMoves,
    generatePawnMoves,   generateKnightMoves, generateBishopMoves,
    generateRookMoves,   generateQueenMoves,  generateKingMoves,
};
