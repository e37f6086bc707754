/*
 * Picks one legal move at random, favouring the rarer special moves. Each move is sorted into a
 * kind from the board as it stands before the move, the kind's table row gives its weight, and a
 * draw over the summed weights selects the move. The weight counts per move, so two captures weigh
 * 8 together against 6 for one pawn step.
 */
#include "interop/biased_choice.h"

#include <cstdlib>

namespace {

struct KindRow {
    const char* name;
    uint32_t weight;
};

// Indexed by the value of MoveKind, so the rows must keep the enum's order; the assertion below
// checks only their number.
constexpr KindRow KIND_ROWS[] = {
    {"promotion", 60},        {"castling", 30},
    {"en passant", 60},       {"double step beside a pawn", 20},
    {"pawn step", 6},         {"capture", 4},
    {"king or rook move", 1}, {"other", 4},
};
static_assert(sizeof KIND_ROWS / sizeof *KIND_ROWS == static_cast<size_t>(MoveKind::COUNT));

const KindRow& rowOf(MoveKind kind) {
    return KIND_ROWS[static_cast<int>(kind)];
}

bool isPawn(const ChessPiece& piece) {
    return piece.m_type == piece_id::WHITE_PAWN || piece.m_type == piece_id::BLACK_PAWN;
}

bool isKingOrRook(const ChessPiece& piece) {
    switch (piece.m_type) {
        case piece_id::WHITE_KING:
        case piece_id::BLACK_KING:
        case piece_id::WHITE_ROOK:
        case piece_id::BLACK_ROOK:
            return true;
        default:
            return false;
    }
}

bool enemyPawnAt(const Position& board, const ChessPiece& mover, int32_t rank, int32_t file) {
    // A pawn on an edge file makes the caller ask for a file beyond the board.
    if (!onBoard(rank, file)) return false;
    const ChessPiece* piece = board.m_board[squareAt(rank, file)];
    return piece != nullptr && isPawn(*piece) && piece->isWhite() != mover.isWhite();
}

MoveKind pawnKind(const Position& board, const ChessPiece& pawn, MoveWord move) {
    const Square dst = moveDst(move);
    const int32_t lastRank = pawn.isWhite() ? BOARD_EDGE - 1 : 0;
    // Tested first, so a promotion that captures still counts as a promotion.
    if (rankOf(dst) == lastRank) return MoveKind::PROMOTION;
    // The target square of an en passant capture is empty; further down it would pass for a pawn
    // step.
    if (isEnPassantMove(move)) return MoveKind::EN_PASSANT;
    const bool doubleStep = std::abs(rankOf(dst) - rankOf(moveSrc(move))) == 2;
    if (doubleStep && (enemyPawnAt(board, pawn, rankOf(dst), fileOf(dst) - 1) ||
                       enemyPawnAt(board, pawn, rankOf(dst), fileOf(dst) + 1))) {
        return MoveKind::DOUBLE_STEP_BESIDE_PAWN;
    }
    return board.m_board[dst] != nullptr ? MoveKind::CAPTURE : MoveKind::PAWN_STEP;
}

}  // namespace

const char* moveKindName(MoveKind kind) {
    return rowOf(kind).name;
}

MoveKind moveKindOf(const Position& board, MoveWord move) {
    const ChessPiece& piece = *board.m_board[moveSrc(move)];
    if (isCastlingMove(move)) return MoveKind::CASTLING;
    if (isPawn(piece)) return pawnKind(board, piece, move);
    if (board.m_board[moveDst(move)] != nullptr) return MoveKind::CAPTURE;
    return isKingOrRook(piece) ? MoveKind::KING_OR_ROOK : MoveKind::OTHER;
}

const LegalMove& chooseBiased(const Position& board, const std::vector<LegalMove>& moves,
                              std::mt19937& random) {
    std::vector<uint32_t> weights;
    uint32_t total = 0;
    for (const LegalMove& move : moves) {
        weights.push_back(rowOf(moveKindOf(board, move.word)).weight);
        total += weights.back();
    }
    // The list must not be empty, or this divides by zero. With weights 6, 4 and 1, a draw of 7
    // passes the first move, leaves 1 and picks the second.
    uint32_t draw = static_cast<uint32_t>(random()) % total;
    size_t i = 0;
    while (draw >= weights[i])
        draw -= weights[i++];
    return moves[i];
}
