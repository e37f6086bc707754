#include "rules/perft.h"

#include "board/status.h"
#include "rules/full_rules.h"

namespace {

// Every move of the list in the forms it can be played: a promotion once per piece.
template <typename Action>
bool forEachPlayable(const Position& board, const LegalMoves& legal, Action act) {
    for (int32_t i = 0; i < legal.count; ++i) {
        const MoveWord move = legal.moves[i];
        const ChessPiece* piece = board.m_board[moveSrc(move)];
        const bool promotes = Position::promotes(piece->m_type, moveDst(move));
        if (!promotes) {
            if (!act(move)) return false;
            continue;
        }
        // Marked as a promotion, so that the word names its piece before it is made.
        for (int kind = 0; kind < PROMOTION_KIND_COUNT; ++kind) {
            if (!act(withPromotion(withPromotionKind(move, static_cast<PromotionKind>(kind))))) {
                return false;
            }
        }
    }
    return true;
}

bool stopRequested(const std::atomic<bool>* stop, bool& stopped) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) stopped = true;
    return stopped;
}

// Makes the move, counts below it and takes it back. False when the board refused
// the move; the legal list leaves out what a full history forbids, so the board's
// own check stays only as the last word.
bool countBelow(Position& board, MoveWord move, bool white, uint32_t depth,
                const std::atomic<bool>* stop, bool& stopped, uint64_t& count) {
    bool kingCaptured = false;
    MoveWord made = move;
    if (board.forwardMove(made, kingCaptured) != MOVE_OK) return false;
    count = depth <= 1 ? 1 : countPaths(board, !white, depth - 1, stop, stopped);
    board.reverseMove(made);
    return true;
}

}  // namespace

uint64_t countPaths(Position& board, bool white, uint32_t depth, const std::atomic<bool>* stop,
                    bool& stopped) {
    if (stopRequested(stop, stopped)) return 0;
    LegalMoves legal;
    listLegalMoves(board, white, legal);
    uint64_t total = 0;
    // The last ply is counted, not made.
    if (depth <= 1) {
        forEachPlayable(board, legal, [&](MoveWord) { return ++total != 0; });
        return total;
    }
    forEachPlayable(board, legal, [&](MoveWord move) {
        uint64_t count = 0;
        if (countBelow(board, move, white, depth, stop, stopped, count)) total += count;
        return !stopped;
    });
    return total;
}

uint64_t dividePaths(Position& board, bool white, uint32_t depth, const std::atomic<bool>* stop,
                     bool& stopped, const RootRestriction& allowed, PerftVisitor visit,
                     void* context) {
    LegalMoves legal;
    listLegalMoves(board, white, legal);
    uint64_t total = 0;
    forEachPlayable(board, legal, [&](MoveWord move) {
        if (!allowed.allowsExactly(move)) return true;
        uint64_t count = 0;
        if (!countBelow(board, move, white, depth, stop, stopped, count)) return true;
        if (stopped) return false;
        total += count;
        visit(move, count, context);
        return true;
    });
    return total;
}
