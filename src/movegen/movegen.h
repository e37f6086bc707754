#pragma once

#include <cstdint>

#include "board/chesspiece.h"

// Room the callers give a destination list. No generator writes more than 27
// entries (a queen in the centre of an open board).
constexpr int32_t MAX_DESTINATIONS = 32;

// Every generator lists the destinations of one piece on the current board as
// destination entries (square, plus ENTRY_EN_PASSANT or ENTRY_CASTLING) in an order
// fixed by the position alone, and returns their count. Destinations are
// pseudo-legal: nobody checks whether the mover's king is left attacked. A null
// list yields 0.
using MoveGenerator = int32_t (*)(const ChessPiece& piece, ChessPiece* const* board, int32_t* list);

int32_t generatePawnMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list);
int32_t generateKnightMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list);
int32_t generateBishopMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list);
int32_t generateRookMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list);
int32_t generateQueenMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list);
int32_t generateKingMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list);

// The generator for each piece id; null for the empty id.
extern const MoveGenerator moveGenerators[piece_id::COUNT];
