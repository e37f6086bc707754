#pragma once

#include <cstdint>

#include "board/castling.h"
#include "board/chesspiece.h"
#include "board/move_word.h"
#include "board/square.h"
#include "movegen/square_tables.h"

// The six generators, written once for any board view and any receiver of their
// entries (see generator_common.h), with the mover's colour fixed at compile time.
// The public generators and the search's fast walk both expand these, so the walk
// lists exactly the moves, in exactly the order, that the generators do.
//
// Every function expects the piece to stand on the board.

namespace destinations {

// The common step of every generator: an empty target or an enemy's square is
// listed, a friend's square is not. Returns true when the target was empty, so a
// ray goes on past it.
template <bool White, class Board, class Sink>
inline bool visit(const Board& board, Square target, Sink& sink) {
    if (board.empty(target)) {
        sink.add(target, piece_id::EMPTY);
        return true;
    }
    if (board.template enemy<White>(target)) sink.add(target, board.id(target));
    return false;
}

struct PawnRules {
    int32_t direction;    // +1: White steps up the board, -1: Black steps down
    int32_t startRank;    // where the double step is allowed
    int32_t passantRank;  // where an enemy pawn that double-stepped can stand beside
    int32_t enemyPawn;
};

constexpr PawnRules WHITE_PAWN_RULES{+1, 1, 4, piece_id::BLACK_PAWN};
constexpr PawnRules BLACK_PAWN_RULES{-1, 6, 3, piece_id::WHITE_PAWN};

// An enemy pawn that has moved exactly once and stands on the passant rank can only
// have arrived by its double step. It may be taken en passant while that step is
// newer than the capturing pawn's own latest move.
inline bool canTakeEnPassant(const ChessPiece& pawn, const PawnRules& rules,
                             const ChessPiece* beside) {
    return beside != nullptr && beside->m_type == rules.enemyPawn && beside->m_nMoves == 1 &&
           beside->m_serial[1] > pawn.m_serial[pawn.m_nMoves];
}

template <bool White, class Board, class Sink>
inline void pawn(const ChessPiece& piece, const Board& board, Sink& sink) {
    constexpr PawnRules rules = White ? WHITE_PAWN_RULES : BLACK_PAWN_RULES;
    const int32_t rank = rankOf(piece.m_curPos);
    const int32_t file = fileOf(piece.m_curPos);
    const int32_t ahead = rank + rules.direction;
    if (ahead < 0 || ahead >= BOARD_EDGE) return;

    const Square step = squareAt(ahead, file);
    const bool stepEmpty = board.empty(step);
    if (stepEmpty) sink.add(step, piece_id::EMPTY);
    // Both colours look toward the a-file first.
    const int32_t sides[] = {file - 1, file + 1};
    for (const int32_t side : sides) {
        if (side < 0 || side >= BOARD_EDGE) continue;
        const Square target = squareAt(ahead, side);
        if (!board.empty(target) && board.template enemy<White>(target)) {
            sink.add(target, board.id(target));
        }
    }

    if (rank == rules.startRank) {
        const Square jump = squareAt(ahead + rules.direction, file);
        if (stepEmpty && board.empty(jump)) sink.add(jump, piece_id::EMPTY);
    } else if (rank == rules.passantRank) {
        for (const int32_t side : sides) {
            if (side < 0 || side >= BOARD_EDGE) continue;
            const Square landing = squareAt(ahead, side);
            if (canTakeEnPassant(piece, rules, board.piece(squareAt(rank, side))) &&
                board.empty(landing)) {
                sink.add(landing | ENTRY_EN_PASSANT, rules.enemyPawn);
            }
        }
    }
}

template <bool White, class Board, class Sink>
inline void steps(const TargetList& targets, const Board& board, Sink& sink) {
    for (int32_t i = 0; i < targets.count; ++i)
        visit<White>(board, targets.squares[i], sink);
}

template <bool White, class Board, class Sink>
inline void knight(const ChessPiece& piece, const Board& board, Sink& sink) {
    steps<White>(KNIGHT_TARGETS.from[piece.m_curPos], board, sink);
}

// Only the king's and the corner piece's move counts and the squares between them
// are looked at: castling out of, through or into an attacked square is allowed.
template <class Board>
inline bool castlingIsOpen(const CastlingRow& row, const Board& board) {
    const ChessPiece* corner = board.piece(row.rookFrom);
    if (corner == nullptr || corner->m_nMoves != 0) return false;
    for (int i = 0; i < row.emptyCount; ++i) {
        if (!board.empty(row.mustBeEmpty[i])) return false;
    }
    return true;
}

template <bool White, class Board, class Sink>
inline void king(const ChessPiece& piece, const Board& board, Sink& sink) {
    steps<White>(KING_TARGETS.from[piece.m_curPos], board, sink);
    if (piece.m_nMoves != 0) return;
    for (const CastlingRow& row : CASTLING_ROWS) {
        if (row.white == White && castlingIsOpen(row, board)) {
            sink.add(row.kingTo | ENTRY_CASTLING, piece_id::EMPTY);
        }
    }
}

// Walks one ray to its end: past empty squares, up to and including an enemy.
template <bool White, class Board, class Sink>
inline void ray(const TargetList& squares, const Board& board, Sink& sink) {
    for (int32_t i = 0; i < squares.count; ++i) {
        if (!visit<White>(board, squares.squares[i], sink)) return;
    }
}

// Walks several rays side by side, nearest squares first: at each distance one
// square of every ray that is still open, in the order the rays are given.
template <bool White, int N, class Board, class Sink>
inline void sweep(const RayTable* const (&rays)[N], Square from, const Board& board, Sink& sink) {
    const TargetList* lists[N];
    bool open[N];
    bool anyOpen = false;
    for (int j = 0; j < N; ++j) {
        lists[j] = &rays[j]->from[from];
        open[j] = lists[j]->count > 0;
        anyOpen = anyOpen || open[j];
    }
    for (int32_t distance = 0; anyOpen; ++distance) {
        anyOpen = false;
        for (int j = 0; j < N; ++j) {
            if (!open[j]) continue;
            const bool goesOn = visit<White>(board, lists[j]->squares[distance], sink);
            open[j] = goesOn && distance + 1 < lists[j]->count;
            anyOpen = anyOpen || open[j];
        }
    }
}

constexpr const RayTable* BISHOP_RIGHT_SWEEP[] = {&RAY_UP_RIGHT, &RAY_DOWN_RIGHT};
constexpr const RayTable* BISHOP_LEFT_SWEEP[] = {&RAY_UP_LEFT, &RAY_DOWN_LEFT};
constexpr const RayTable* QUEEN_RIGHT_SWEEP[] = {&RAY_RIGHT, &RAY_UP_RIGHT, &RAY_DOWN_RIGHT};
constexpr const RayTable* QUEEN_LEFT_SWEEP[] = {&RAY_LEFT, &RAY_UP_LEFT, &RAY_DOWN_LEFT};

template <bool White, class Board, class Sink>
inline void rook(const ChessPiece& piece, const Board& board, Sink& sink) {
    const Square from = piece.m_curPos;
    ray<White>(RAY_RIGHT.from[from], board, sink);
    ray<White>(RAY_LEFT.from[from], board, sink);
    ray<White>(RAY_UP.from[from], board, sink);
    ray<White>(RAY_DOWN.from[from], board, sink);
}

template <bool White, class Board, class Sink>
inline void bishop(const ChessPiece& piece, const Board& board, Sink& sink) {
    sweep<White>(BISHOP_RIGHT_SWEEP, piece.m_curPos, board, sink);
    sweep<White>(BISHOP_LEFT_SWEEP, piece.m_curPos, board, sink);
}

template <bool White, class Board, class Sink>
inline void queen(const ChessPiece& piece, const Board& board, Sink& sink) {
    const Square from = piece.m_curPos;
    sweep<White>(QUEEN_RIGHT_SWEEP, from, board, sink);
    sweep<White>(QUEEN_LEFT_SWEEP, from, board, sink);
    ray<White>(RAY_UP.from[from], board, sink);
    ray<White>(RAY_DOWN.from[from], board, sink);
}

// The generator of the piece's kind; an id outside 1..12 lists nothing.
template <bool White, class Board, class Sink>
inline void anyPiece(const ChessPiece& piece, const Board& board, Sink& sink) {
    switch (piece.m_type) {
        case piece_id::WHITE_PAWN:
        case piece_id::BLACK_PAWN:
            pawn<White>(piece, board, sink);
            break;
        case piece_id::WHITE_KNIGHT:
        case piece_id::BLACK_KNIGHT:
            knight<White>(piece, board, sink);
            break;
        case piece_id::WHITE_BISHOP:
        case piece_id::BLACK_BISHOP:
            bishop<White>(piece, board, sink);
            break;
        case piece_id::WHITE_ROOK:
        case piece_id::BLACK_ROOK:
            rook<White>(piece, board, sink);
            break;
        case piece_id::WHITE_QUEEN:
        case piece_id::BLACK_QUEEN:
            queen<White>(piece, board, sink);
            break;
        case piece_id::WHITE_KING:
        case piece_id::BLACK_KING:
            king<White>(piece, board, sink);
            break;
        default:
            break;
    }
}

}  // namespace destinations
