#include <cstdio>

#include "board/position.h"
#include "board/status.h"
#include "movegen/side_moves.h"
#include "search/search_scores.h"
#include "search/searcher.h"

namespace {

// Every move accepted at one node gets a slot of its own: at most 16 pieces with 27
// destinations each.
constexpr int32_t MOVE_SLOTS = 512;

}  // namespace

// The search move by move through forwardMove and reverseMove, with the material
// recounted after every move. It serves only the boards the fast walk is not
// written for (see TreeWalk::suits): hand-made states that no game reaches, such as
// a live piece missing from its square or a record with another set's id. The walk
// reads the squares from ids and trusts every record, so it would misread them;
// this search asks the board for every move, and the board refuses what does not
// fit and logs why, as it does for any move.
int32_t Searcher::searchPlain(bool& kingCaptured) {
    if (stopRequested(m_movesConsidered)) m_stopped = true;
    if (m_stopped) return 0;
    Position& position = m_position;
    const uint32_t ply = m_searchPly;
    const uint32_t depth = m_maxDepth;
    const bool whiteMoves = ((static_cast<uint32_t>(position.m_gamePly) + ply) & 1u) == 0;
    const ChessPiece* const side = whiteMoves ? position.m_whitePieces : position.m_blackPieces;
    const bool maximizing = whiteMoves == m_whiteToMove;

    int32_t bestValue = maximizing ? MAXIMIZING_START : MINIMIZING_START;
    MoveWord bestMove = 0;
    int32_t bestStatic = bestValue;
    MoveWord lineMoves[MAX_LINE];
    int32_t lineScores[MAX_LINE];
    MoveWord slots[MOVE_SLOTS];
    int32_t usedSlots = 0;

    // True when the search was stopped.
    auto searchPiece = [&](const ChessPiece& piece, const int32_t* entries, int32_t count) {
        m_movesConsidered += static_cast<uint64_t>(count);
        m_work += static_cast<uint64_t>(count);
        // A piece whose history is full is frozen. Its moves are dropped quietly: a
        // diagnostic per refused move would flood the log in a long game.
        if (!piece.hasHistoryRoom()) return false;
        for (int32_t e = 0; e < count; ++e) {
            MoveWord& move = slots[usedSlots];
            move = makeMoveWord(piece.m_curPos, entries[e]);
            // The move the engine plays must also pass an interface's stricter rules;
            // the others at the root are searched in full and then dropped.
            const bool playable = ply != 0 || !refusedAtRoot(move);
            if (position.forwardMove(move, kingCaptured) < 0) continue;
            ++usedSlots;
            if (ply == 0) m_progressNotes->note(move, static_cast<uint32_t>(usedSlots));

            const int32_t after = material();
            const int32_t score = staticScore(after, maximizing, ply);
            bool replyCapturedKing = false;
            int32_t value = valueWithoutReplies(m_rule, score, after);
            if (ply < depth - 1) {
                m_searchPly = ply + 1;
                value = valueWithReplies(m_rule, score, searchPlain(replyCapturedKing));
                m_searchPly = ply;
            }
            const int32_t status = position.reverseMove(move);
            if (status < MOVE_ERR_BAD_TEXT) {
                if (position.m_log) std::fputs("reverseMove has a booboo\n", position.m_log);
                position.logMoveError(status);
            }
            if (m_stopped) return true;
            if (replyCapturedKing || !playable) continue;

            const bool better = maximizing ? value > bestValue : value < bestValue;
            if (better || (value == bestValue && tieTakesBest(m_random.next()))) {
                bestValue = value;
                bestMove = move;
                bestStatic = score;
                for (uint32_t i = ply + 1; i < depth; ++i) {
                    lineMoves[i] = m_pvMoves[i];
                    lineScores[i] = m_pvScores[i];
                }
            }
            lineMoves[ply] = bestMove;
            lineScores[ply] = bestStatic;
            if (ply == 0) updateBestLines(move, score, value);
        }
        return false;
    };
    if (visitSideMoves(side, position.m_board, searchPiece)) return 0;

    if (foundNoCandidate(bestValue)) {
        if (ply == 0) m_gameOver = true;
        return ply == 0 ? 0 : noCandidateValue(ply, whiteMoves, maximizing);
    }
    if (ply == 0) {
        keepChosenLine(bestValue, lineMoves, lineScores);
        return static_cast<int32_t>(bestMove);
    }
    for (uint32_t i = ply; i < depth; ++i) {
        m_pvMoves[i] = lineMoves[i];
        m_pvScores[i] = lineScores[i];
    }
    return bestValue;
}
