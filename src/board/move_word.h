#pragma once

#include <cstdint>

#include "board/square.h"

// A move packed into 32 bits:
//   bits  8..10  promo   1 once the move has promoted a pawn (readers test bit 8)
//   bits 11..15  jail    slot of the captured piece, NO_JAIL when nothing was taken
//   bits 16..21  src     source square
//   bits 24..29  dst     destination square
//   bit  30              en passant flag
//   bit  31              castling flag
// The top byte has the form of a generator's destination entry.
using MoveWord = uint32_t;

// A generator's destination entry: a square plus at most one flag.
constexpr int32_t ENTRY_SQUARE_MASK = 0x3F;
constexpr int32_t ENTRY_EN_PASSANT = 0x40;
constexpr int32_t ENTRY_CASTLING = 0x80;
constexpr int32_t ENTRY_FLAGS = ENTRY_EN_PASSANT | ENTRY_CASTLING;

constexpr uint32_t NO_JAIL = 31;

namespace move_bits {
constexpr int PROMO_SHIFT = 8;
constexpr int JAIL_SHIFT = 11;
constexpr int SRC_SHIFT = 16;
constexpr int DST_SHIFT = 24;
constexpr uint32_t PROMO_FIELD = 0x7u << PROMO_SHIFT;
constexpr uint32_t PROMO_SET = 0x1u << PROMO_SHIFT;
constexpr uint32_t JAIL_FIELD = 0x1Fu << JAIL_SHIFT;
constexpr uint32_t EN_PASSANT = 0x1u << 30;
constexpr uint32_t CASTLING = 0x1u << 31;
}  // namespace move_bits

constexpr MoveWord makeMoveWord(Square src, int32_t entry) {
    return (static_cast<uint32_t>(entry) << move_bits::DST_SHIFT) |
           (static_cast<uint32_t>(src) << move_bits::SRC_SHIFT);
}

constexpr Square moveSrc(MoveWord move) {
    return static_cast<Square>((move >> move_bits::SRC_SHIFT) & ENTRY_SQUARE_MASK);
}
constexpr Square moveDst(MoveWord move) {
    return static_cast<Square>((move >> move_bits::DST_SHIFT) & ENTRY_SQUARE_MASK);
}
// The top byte, flags included, in the form of a destination entry.
constexpr int32_t moveEntry(MoveWord move) {
    return static_cast<int32_t>(move >> move_bits::DST_SHIFT);
}
constexpr bool isEnPassantMove(MoveWord move) {
    return (move & move_bits::EN_PASSANT) != 0;
}
constexpr bool isCastlingMove(MoveWord move) {
    return (move & move_bits::CASTLING) != 0;
}

constexpr bool isPromotionMove(MoveWord move) {
    return (move & move_bits::PROMO_SET) != 0;
}
constexpr MoveWord withPromotion(MoveWord move) {
    return (move & ~move_bits::PROMO_FIELD) | move_bits::PROMO_SET;
}

constexpr uint32_t moveJail(MoveWord move) {
    return (move & move_bits::JAIL_FIELD) >> move_bits::JAIL_SHIFT;
}
constexpr MoveWord withJail(MoveWord move, uint32_t slot) {
    return (move & ~move_bits::JAIL_FIELD) | (slot << move_bits::JAIL_SHIFT);
}
constexpr bool isCaptureMove(MoveWord move) {
    return moveJail(move) != NO_JAIL;
}
