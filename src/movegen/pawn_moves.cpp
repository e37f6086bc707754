#include <initializer_list>

#include "board/move_word.h"
#include "movegen/generator_common.h"
#include "movegen/movegen.h"

namespace {

struct PawnRules {
    int32_t direction;   // +1: White steps up the board, -1: Black steps down
    int32_t startRank;   // where the double step is allowed
    int32_t passantRank; // where an enemy pawn that double-stepped can stand beside
    int32_t enemyPawn;
};

constexpr PawnRules WHITE_PAWN_RULES{+1, 1, 4, piece_id::BLACK_PAWN};
constexpr PawnRules BLACK_PAWN_RULES{-1, 6, 3, piece_id::WHITE_PAWN};

// An enemy pawn that has moved exactly once and stands on the passant rank can only
// have arrived by its double step. It may be taken en passant while that step is
// newer than the capturing pawn's own latest move.
bool canTakeEnPassant(const ChessPiece& pawn, const PawnRules& rules, const ChessPiece* beside) {
    return beside != nullptr && beside->m_type == rules.enemyPawn && beside->m_nMoves == 1 &&
           beside->m_serial[1] > pawn.m_serial[pawn.m_nMoves];
}

}  // namespace

int32_t generatePawnMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    if (list == nullptr || !standsOnBoard(piece)) return 0;
    const PawnRules& rules = piece.isWhite() ? WHITE_PAWN_RULES : BLACK_PAWN_RULES;
    const int32_t rank = rankOf(piece.m_curPos);
    const int32_t file = fileOf(piece.m_curPos);
    const int32_t ahead = rank + rules.direction;
    if (ahead < 0 || ahead >= BOARD_EDGE) return 0;

    int32_t count = 0;
    const Square step = squareAt(ahead, file);
    if (board[step] == nullptr) list[count++] = step;
    // Both colours look toward the a-file first.
    for (const int32_t side : {file - 1, file + 1}) {
        if (side < 0 || side >= BOARD_EDGE) continue;
        const ChessPiece* target = board[squareAt(ahead, side)];
        if (target != nullptr && isEnemyOf(piece, *target)) list[count++] = squareAt(ahead, side);
    }

    if (rank == rules.startRank) {
        const Square jump = squareAt(ahead + rules.direction, file);
        if (board[step] == nullptr && board[jump] == nullptr) list[count++] = jump;
    } else if (rank == rules.passantRank) {
        for (const int32_t side : {file - 1, file + 1}) {
            if (side < 0 || side >= BOARD_EDGE) continue;
            const Square landing = squareAt(ahead, side);
            if (canTakeEnPassant(piece, rules, board[squareAt(rank, side)]) &&
                board[landing] == nullptr) {
                list[count++] = landing | ENTRY_EN_PASSANT;
            }
        }
    }
    return count;
}
