#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "interop/rule_referee.h"

// The random games favour the moves that bring the special rules into play, so a
// few hundred positions see promotions, castlings and en passant chances.
enum class MoveKind {
    PROMOTION,
    CASTLING,
    EN_PASSANT,
    DOUBLE_STEP_BESIDE_PAWN,  // opens an en passant chance at once
    PAWN_STEP,
    CAPTURE,
    KING_OR_ROOK,  // rare, so castling rights last and castling near attacks comes up
    OTHER,
    COUNT
};

const char* moveKindName(MoveKind kind);

MoveKind moveKindOf(const Position& board, MoveWord move);

// One of `moves`, drawn with the weight of its kind. The draw takes the raw output
// of the generator, whose sequence the language fixes, so a seed replays a game.
const LegalMove& chooseBiased(const Position& board, const std::vector<LegalMove>& moves,
                              std::mt19937& random);
