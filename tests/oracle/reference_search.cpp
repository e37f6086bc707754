/*
 * A plain recursive minimax walk without table or cutoffs, whose moves, draws, line arrays and log
 * text are the yardstick for the engine's search. Thinking prepares the searcher, walks from the
 * root, plays the move found and writes the log. Each node makes a move on the one shared board,
 * recurses, takes the move back and only then judges it. Ply, counters, random state and line
 * arrays live in the searcher's state, so the order of moves and draws is part of the result.
 */
#include "oracle/reference_search.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/move_text.h"
#include "board/status.h"
#include "movegen/movegen.h"
#include "rules/interface_rules.h"
#include "search/search_rule.h"
#include "search/walk_access.h"

namespace {

constexpr int32_t MOVE_SLOTS = 512;
// A node whose best value still stands at its start has found no candidate, so real values must
// stay strictly between these two.
constexpr int32_t MAXIMIZING_START = -2147483640;
constexpr int32_t MINIMIZING_START = +2147483640;
constexpr int32_t TIE_TAKES_BEST_BELOW = 3277;
// The leaf rule's mate at ply p is worth this less p.
constexpr int32_t MATE = 1000000;

// The reference is a walk of its own, so it reads and writes the searcher's state.
SearchState& walkOf(Engine& board) {
    return WalkAccess::of(board.searcher());
}
const SearchState& walkOf(const Engine& board) {
    return WalkAccess::of(board.searcher());
}

int32_t sideMaterial(const ChessPiece* pieces) {
    int32_t sum = 0;
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        if (pieces[i].m_alive) sum += PIECE_CATALOGUE[pieces[i].m_type].value;
    }
    return sum * 100;
}

int32_t material(const Engine& board) {
    const int32_t white = sideMaterial(board.position().m_whitePieces);
    const int32_t black = sideMaterial(board.position().m_blackPieces);
    // m_whiteToMove stays fixed during the walk, so material is seen from the root side at every
    // ply, not from the side moving there.
    return walkOf(board).m_whiteToMove ? white - black : black - white;
}

// k = 1 + trunc(r * 10.0 * (1 / 32768)) computed as written: k == 1 takes the tie.
bool tieTakesBest(int32_t draw) {
    // A draw of 3276 gives 0.9998 before truncation, so k is 1; 3277 gives 1.00006, so k is 2.
    const int32_t k = 1 + static_cast<int32_t>(draw * 10.0 * (1.0 / 32768));
    static_assert(TIE_TAKES_BEST_BELOW == 3277, "");
    return k == 1;
}

// Runs for every playable root move, chosen or not. The last line is overwritten only by a
// strictly higher value, then its pointer moves up past lines of equal or lower score: 30 entering
// 50, 30, 10 drops the 10 and stands before the older 30.
void updateBestLines(Engine& board, MoveWord move, int32_t score, int32_t value) {
    walkOf(board).m_pvMoves[0] = move;
    walkOf(board).m_pvScores[0] = score;
    SearchLine* const line = walkOf(board).m_bestLines[board.searcher().bestLineCount() - 1];
    if (value <= line->score) return;
    line->score = value;
    line->length = walkOf(board).m_maxDepth;
    for (uint32_t i = 0; i < walkOf(board).m_maxDepth; ++i) {
        line->moves[i] = walkOf(board).m_pvMoves[i];
        line->scores[i] = walkOf(board).m_pvScores[i];
    }
    uint32_t i = board.searcher().bestLineCount() - 1;
    while (i > 0 && walkOf(board).m_bestLines[i - 1]->score <= line->score) {
        walkOf(board).m_bestLines[i] = walkOf(board).m_bestLines[i - 1];
        --i;
    }
    walkOf(board).m_bestLines[i] = line;
}

void writeThinking(const Engine& engine) {
    const Searcher& searcher = engine.searcher();
    FILE* const log = engine.position().m_log;
    std::fprintf(log, "%s moves considered\n", searcher.movesConsidered().decimal().text);
    for (uint32_t i = 0; i < searcher.bestLineCount(); ++i) {
        const SearchLine& line = *WalkAccess::of(searcher).m_bestLines[i];
        std::fprintf(log, "[%5d ] ", line.score);
        for (uint32_t j = 0; j < line.length; ++j) {
            std::fprintf(log, "%5d ", line.scores[j]);
            std::fprintf(log, "%-5s ", moveToText(line.moves[j], true).c_str());
        }
        std::fputs("\n", log);
        std::fflush(log);
    }
}

}  // namespace

// Returns the chosen move word at ply 0 and the node's value below it. m_maxDepth must be at least
// 1, since `depth - 1` is unsigned and would wrap.
int32_t referenceSearch(Engine& board, bool& kingCaptured) {
    const uint32_t ply = walkOf(board).m_searchPly;
    const uint32_t depth = walkOf(board).m_maxDepth;
    const bool whiteMoves = ((static_cast<uint32_t>(board.position().m_gamePly) + ply) & 1u) == 0;
    ChessPiece* const side =
        whiteMoves ? board.position().m_whitePieces : board.position().m_blackPieces;
    const bool maximizing = whiteMoves == walkOf(board).m_whiteToMove;
    const bool leafRule = board.searcher().rule() == SearchRule::LEAF;

    int32_t bestValue = maximizing ? MAXIMIZING_START : MINIMIZING_START;
    MoveWord bestMove = 0;
    int32_t bestStatic = bestValue;
    MoveWord lineMoves[MAX_LINE];
    int32_t lineScores[MAX_LINE];
    int32_t entries[MAX_DESTINATIONS];
    MoveWord slots[MOVE_SLOTS];
    int32_t usedSlots = 0;

    for (int32_t index = 0; index < PIECES_PER_SIDE; ++index) {
        ChessPiece& piece = side[index];
        if (!piece.m_alive || !isPieceId(piece.m_type)) continue;
        const int32_t count =
            moveGenerators[piece.m_type](piece, board.position().m_board, entries);
        walkOf(board).m_movesConsidered += count;
        // A piece whose history is full is frozen: its moves are counted and dropped
        // without a word.
        if (!piece.hasHistoryRoom()) continue;
        for (int32_t e = 0; e < count; ++e) {
            MoveWord& move = slots[usedSlots];
            move = (static_cast<uint32_t>(entries[e]) << 24) |
                   (static_cast<uint32_t>(piece.m_curPos) << 16);
            // The engine's own move must also pass an interface's stricter rules.
            const bool playable = ply != 0 || !board.searcher().refusedAtRoot(move);
            // A refused root move is still played and searched, so its subtree adds its move
            // counts and draws; it is dropped only after being taken back.
            if (board.position().forwardMove(move, kingCaptured) < 0) continue;
            ++usedSlots;

            // Plies 0 and 1 lean by 0, plies 2 and 3 by 1, always against the side moving, so of
            // equal gains the earlier one scores better.
            const int32_t lean = static_cast<int32_t>(ply >> 1);
            const int32_t score = maximizing ? material(board) - lean : material(board) + lean;
            // The replies report a king capture through this flag, which voids the move that
            // allowed it. At the last ply no reply is searched and the flag stays false.
            bool replyCapturedKing = false;
            // The line sum adds the static scores of every ply; the leaf rule takes
            // the material after the last move.
            int32_t value = leafRule ? material(board) : score;
            if (ply < depth - 1) {
                walkOf(board).m_searchPly = ply + 1;
                const int32_t replies = referenceSearch(board, replyCapturedKing);
                value = leafRule ? replies : score + replies;
                walkOf(board).m_searchPly = ply;
            }
            const int32_t status = board.position().reverseMove(move);
            // As a signed number the bound is -2147483600, so only the 48 lowest values are logged
            // as errors.
            if (status < static_cast<int32_t>(0x80000030u)) {
                if (board.position().m_log)
                    std::fputs("reverseMove has a booboo\n", board.position().m_log);
                board.position().logMoveError(status);
            }
            if (replyCapturedKing || !playable) continue;

            const bool better = maximizing ? value > bestValue : value < bestValue;
            bool take = better;
            // The generator advances on an exact tie only; an extra or missing draw would shift
            // every later tie-break.
            if (!better && value == bestValue) take = tieTakesBest(walkOf(board).m_random.next());
            if (take) {
                bestValue = value;
                bestMove = move;
                bestStatic = score;
                // Copied now because the next sibling's subtree overwrites these entries. A reply
                // node without a candidate writes none, so what an earlier subtree left there is
                // copied as it stands.
                for (uint32_t i = ply + 1; i < depth; ++i) {
                    lineMoves[i] = walkOf(board).m_pvMoves[i];
                    lineScores[i] = walkOf(board).m_pvScores[i];
                }
            }
            lineMoves[ply] = bestMove;
            lineScores[ply] = bestStatic;
            if (ply == 0) updateBestLines(board, move, score, value);
        }
    }

    if (bestValue <= MAXIMIZING_START || bestValue >= MINIMIZING_START) {
        if (ply == 0) walkOf(board).m_gameOver = true;
        // Under the leaf rule a side without a move is mated when its king is
        // attacked, the sooner the worse, and else drawn.
        if (ply == 0 || !leafRule || !isKingAttacked(board.position(), whiteMoves)) return 0;
        // The minimizing side mated at ply 1 yields 999999, at ply 3 only 999997, so the root side
        // prefers the quicker mate.
        const int32_t mated = MATE - static_cast<int32_t>(ply);
        return maximizing ? -mated : mated;
    }
    if (ply == 0) {
        board.searcher().keepChosenLine(bestValue, lineMoves, lineScores);
        return static_cast<int32_t>(bestMove);
    }
    // Hands the line up to the parent, which reads from its own ply + 1. Entries before `ply` are
    // left alone.
    for (uint32_t i = ply; i < depth; ++i) {
        walkOf(board).m_pvMoves[i] = lineMoves[i];
        walkOf(board).m_pvScores[i] = lineScores[i];
    }
    return bestValue;
}

int32_t referenceThinkSeeded(Engine& board, uint32_t seed) {
    board.searcher().prepareSearch(seed);

    bool kingCaptured = false;
    MoveWord best = static_cast<MoveWord>(referenceSearch(board, kingCaptured));
    // With no move to play, the board and the move text stay as they were, but the thinking is
    // still logged.
    if (!walkOf(board).m_gameOver) {
        board.position().forwardMove(best, kingCaptured);
        const MoveText text = moveToText(best, false);
        std::memset(walkOf(board).m_moveText, 0, MOVE_TEXT_SIZE);
        std::memcpy(walkOf(board).m_moveText, text.chars,
                    std::min(std::strlen(text.chars), MOVE_TEXT_SIZE - 1));
    }
    if (board.position().m_log) writeThinking(board);
    return 1;
}
