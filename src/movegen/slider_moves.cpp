#include <initializer_list>

#include "movegen/generator_common.h"
#include "movegen/movegen.h"
#include "movegen/square_tables.h"

namespace {

// Walks one ray to its end: past empty squares, up to and including an enemy.
void walkRay(const TargetList& ray, const ChessPiece& piece, ChessPiece* const* board,
             int32_t* list, int32_t& count) {
    for (int32_t i = 0; i < ray.count; ++i) {
        if (!visitTarget(piece, board, ray.squares[i], list, count)) return;
    }
}

// Walks several rays side by side, nearest squares first: at each distance one
// square of every ray that is still open, in the order the rays are given.
template <int N>
void sweepRays(const RayTable* const (&rays)[N], const ChessPiece& piece,
               ChessPiece* const* board, int32_t* list, int32_t& count) {
    const TargetList* lists[N];
    bool open[N];
    for (int j = 0; j < N; ++j) {
        lists[j] = &rays[j]->from[piece.m_curPos];
        open[j] = lists[j]->count > 0;
    }
    for (int32_t distance = 0;; ++distance) {
        bool anyOpen = false;
        for (int j = 0; j < N; ++j) {
            if (!open[j]) continue;
            const bool goesOn = visitTarget(piece, board, lists[j]->squares[distance], list, count);
            open[j] = goesOn && distance + 1 < lists[j]->count;
            anyOpen = anyOpen || open[j];
        }
        if (!anyOpen) return;
    }
}

constexpr const RayTable* BISHOP_RIGHT_SWEEP[] = {&RAY_UP_RIGHT, &RAY_DOWN_RIGHT};
constexpr const RayTable* BISHOP_LEFT_SWEEP[] = {&RAY_UP_LEFT, &RAY_DOWN_LEFT};
constexpr const RayTable* QUEEN_RIGHT_SWEEP[] = {&RAY_RIGHT, &RAY_UP_RIGHT, &RAY_DOWN_RIGHT};
constexpr const RayTable* QUEEN_LEFT_SWEEP[] = {&RAY_LEFT, &RAY_UP_LEFT, &RAY_DOWN_LEFT};

}  // namespace

int32_t generateRookMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    if (list == nullptr || !standsOnBoard(piece)) return 0;
    int32_t count = 0;
    for (const RayTable* ray : {&RAY_RIGHT, &RAY_LEFT, &RAY_UP, &RAY_DOWN}) {
        walkRay(ray->from[piece.m_curPos], piece, board, list, count);
    }
    return count;
}

int32_t generateBishopMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    if (list == nullptr || !standsOnBoard(piece)) return 0;
    int32_t count = 0;
    sweepRays(BISHOP_RIGHT_SWEEP, piece, board, list, count);
    sweepRays(BISHOP_LEFT_SWEEP, piece, board, list, count);
    return count;
}

int32_t generateQueenMoves(const ChessPiece& piece, ChessPiece* const* board, int32_t* list) {
    if (list == nullptr || !standsOnBoard(piece)) return 0;
    int32_t count = 0;
    sweepRays(QUEEN_RIGHT_SWEEP, piece, board, list, count);
    sweepRays(QUEEN_LEFT_SWEEP, piece, board, list, count);
    walkRay(RAY_UP.from[piece.m_curPos], piece, board, list, count);
    walkRay(RAY_DOWN.from[piece.m_curPos], piece, board, list, count);
    return count;
}
