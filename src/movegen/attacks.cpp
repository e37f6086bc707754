/*
 * Tells whether one side attacks a square by looking outward from that square, so no enemy move
 * list is built. Pawns, knight and king are tested on a few fixed squares first, then the eight
 * rays are walked until a piece blocks them. The first hit ends the search, and the board is only
 * read.
 */
#include "movegen/attacks.h"

#include <initializer_list>

#include "movegen/square_tables.h"

namespace {

bool holds(ChessPiece* const* board, Square square, int32_t id) {
    return board[square] != nullptr && board[square]->m_type == id;
}

bool stepAttacks(const TargetList& targets, ChessPiece* const* board, int32_t id) {
    for (int32_t i = 0; i < targets.count; ++i) {
        if (holds(board, targets.squares[i], id)) return true;
    }
    return false;
}

// The first piece along the ray, if it is one of the two sliders named.
bool rayAttacks(const TargetList& ray, ChessPiece* const* board, int32_t slider, int32_t queen) {
    for (int32_t i = 0; i < ray.count; ++i) {
        const ChessPiece* piece = board[ray.squares[i]];
        // Whatever stands first settles the ray: a rook behind a pawn of either colour gives no
        // attack.
        if (piece != nullptr) return piece->m_type == slider || piece->m_type == queen;
    }
    return false;
}

bool pawnAttacks(ChessPiece* const* board, Square square, bool byWhite) {
    // A white pawn takes upwards, so it attacks from the rank below.
    const int32_t rank = rankOf(square) + (byWhite ? -1 : +1);
    const int32_t pawn = byWhite ? piece_id::WHITE_PAWN : piece_id::BLACK_PAWN;
    // For White attacking rank 3, file 4, the pawns looked for stand on rank 2, files 3 and 5. The
    // onBoard test must come before squareAt, since an edge square gives file -1 or 8.
    for (const int32_t file : {fileOf(square) - 1, fileOf(square) + 1}) {
        if (onBoard(rank, file) && holds(board, squareAt(rank, file), pawn)) return true;
    }
    return false;
}

}  // namespace

bool isSquareAttacked(ChessPiece* const* board, Square square, bool byWhite) {
    const int32_t offset = byWhite ? 0 : piece_id::BLACK_OFFSET;
    const int32_t knight = piece_id::WHITE_KNIGHT + offset;
    const int32_t bishop = piece_id::WHITE_BISHOP + offset;
    const int32_t rook = piece_id::WHITE_ROOK + offset;
    const int32_t queen = piece_id::WHITE_QUEEN + offset;
    const int32_t king = piece_id::WHITE_KING + offset;
    if (pawnAttacks(board, square, byWhite)) return true;
    // Knight and king steps are symmetric, so the squares reachable from here are also those such
    // an attacker would stand on.
    if (stepAttacks(KNIGHT_TARGETS.from[square], board, knight)) return true;
    if (stepAttacks(KING_TARGETS.from[square], board, king)) return true;
    for (const RayTable* ray : {&RAY_RIGHT, &RAY_LEFT, &RAY_UP, &RAY_DOWN}) {
        if (rayAttacks(ray->from[square], board, rook, queen)) return true;
    }
    for (const RayTable* ray : {&RAY_UP_RIGHT, &RAY_DOWN_RIGHT, &RAY_UP_LEFT, &RAY_DOWN_LEFT}) {
        if (rayAttacks(ray->from[square], board, bishop, queen)) return true;
    }
    return false;
}
