#pragma once

#include <cstdint>

#include "board/move_word.h"
#include "board/position.h"
#include "movegen/movegen.h"

// The moves a side may play by the full rules of chess, as an interface checks
// them: listed by the piece's generator, kept to the interface rules (castling,
// en passant) and leaving the mover's king unattacked. A piece whose history is
// full has none: the board refuses its moves. This is what the engine's own move,
// the moves an interface sends and the perft count all obey.

// More than any side has: every piece with a full destination list.
constexpr int32_t MAX_LEGAL_MOVES = PIECES_PER_SIDE * MAX_DESTINATIONS;

struct LegalMoves {
    // Generator words: source and destination entry, flags included, nothing else.
    MoveWord moves[MAX_LEGAL_MOVES];
    int32_t count = 0;
};

// The side's legal moves in the order the search visits them: pieces in set order,
// destinations in generator order. A promotion appears once, as the search makes it.
void listLegalMoves(const Position& board, bool white, LegalMoves& list);

// True when `move`, a generator word of a piece on the board, is legal.
bool isLegalMove(const Position& board, MoveWord move);

// The legal move of the side's piece on `src` to `dst`, as its generator lists it,
// flags included. False when there is none: no piece of that side on `src`, a
// destination it does not list, or a move the rules forbid.
bool findLegalMove(const Position& board, bool white, Square src, Square dst, MoveWord& move);
