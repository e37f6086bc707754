#pragma once

#include <cstdint>

#include "board/square.h"

// A move packed into 32 bits:
//   bit   8      promo   set once the move has promoted a pawn
//   bits  9..10  kind    what the pawn becomes: 0 queen, 1 knight, 2 bishop, 3 rook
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
constexpr int KIND_SHIFT = PROMO_SHIFT + 1;
constexpr uint32_t KIND_FIELD = 0x3u << KIND_SHIFT;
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
// The word with exactly the given entry flags (ENTRY_EN_PASSANT, ENTRY_CASTLING).
constexpr MoveWord withEntryFlags(MoveWord move, int32_t flags) {
    return (move & ~(move_bits::EN_PASSANT | move_bits::CASTLING)) |
           (static_cast<uint32_t>(flags & ENTRY_FLAGS) << move_bits::DST_SHIFT);
}

constexpr bool isPromotionMove(MoveWord move) {
    return (move & move_bits::PROMO_SET) != 0;
}
// Marks the move as a promotion; the kind it asked for stays.
constexpr MoveWord withPromotion(MoveWord move) {
    return move | move_bits::PROMO_SET;
}

// The piece a promoting pawn becomes. A word the search builds carries 0, a queen,
// so its promotions keep the promo field at 1.
enum class PromotionKind : uint32_t { QUEEN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3 };
constexpr int PROMOTION_KIND_COUNT = 4;
// The kinds' letters, indexed by kind, as move text writes them.
constexpr char PROMOTION_LETTERS[PROMOTION_KIND_COUNT + 1] = "qnbr";

constexpr PromotionKind promotionKind(MoveWord move) {
    return static_cast<PromotionKind>((move & move_bits::KIND_FIELD) >> move_bits::KIND_SHIFT);
}
constexpr MoveWord withPromotionKind(MoveWord move, PromotionKind kind) {
    return (move & ~move_bits::KIND_FIELD) | (static_cast<uint32_t>(kind) << move_bits::KIND_SHIFT);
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
