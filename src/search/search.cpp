#include "board/position.h"
#include "rules/interface_rules.h"
#include "search/search_scores.h"
#include "search/search_snapshot.h"
#include "search/searcher.h"
#include "search/split_search.h"
#include "search/tree_walk.h"

namespace {

int32_t sideMaterial(const ChessPiece* pieces) {
    int32_t sum = 0;
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        if (pieces[i].m_alive) sum += PIECE_CATALOGUE[pieces[i].m_type].value;
    }
    return sum * POINTS_PER_PAWN;
}

}  // namespace

bool Searcher::refusedAtRoot(MoveWord move) const {
    return !m_rootRestriction.allows(move) || breaksInterfaceRules(m_position, move);
}

int32_t Searcher::material() const {
    const int32_t white = sideMaterial(m_position.m_whitePieces);
    const int32_t black = sideMaterial(m_position.m_blackPieces);
    return m_whiteToMove ? white - black : black - white;
}

int32_t Searcher::noCandidateValue(uint32_t ply, bool whiteMoves, bool maximizing) const {
    if (m_rule == SearchRule::LINE_SUM) return 0;
    return ::noCandidateValue(isKingAttacked(m_position, whiteMoves), maximizing, ply);
}

// An equal score goes above the older lines of that score.
void Searcher::updateBestLines(MoveWord move, int32_t staticScore, int32_t value) {
    m_pvMoves[0] = move;
    m_pvScores[0] = staticScore;
    SearchLine* const line = m_bestLines[m_nBestLines - 1];
    if (value <= line->score) return;
    line->score = value;
    line->length = m_maxDepth;
    for (uint32_t i = 0; i < m_maxDepth; ++i) {
        line->moves[i] = m_pvMoves[i];
        line->scores[i] = m_pvScores[i];
    }
    uint32_t i = m_nBestLines - 1;
    while (i > 0 && m_bestLines[i - 1]->score <= line->score) {
        m_bestLines[i] = m_bestLines[i - 1];
        --i;
    }
    m_bestLines[i] = line;
}

void Searcher::keepChosenLine(int32_t value, const MoveWord* moves, const int32_t* scores) {
    m_chosenLine.score = value;
    m_chosenLine.length = m_maxDepth;
    for (uint32_t i = 0; i < m_maxDepth; ++i) {
        m_chosenLine.moves[i] = moves[i];
        m_chosenLine.scores[i] = scores[i];
    }
}

// Plain minimax over material to the depth limit. At the root the result is the
// chosen move, below it the node's value. A move after which some reply captures a
// king is dropped: that is how the search keeps the own king safe.
//
// Boards that a game reaches go through the fast walk; hand-made states it is not
// written for go move by move through forwardMove and reverseMove. Both give the
// same results. Big enough searches of the former run on several threads
// (split_search.h), with the results of one.
int32_t Searcher::search(bool& kingCaptured) {
    m_stopped = false;
    if (!TreeWalk::suits(*this)) return searchPlain(kingCaptured);
    int32_t result = 0;
    if (split_search::run(*this, kingCaptured, result)) return result;
    return walkExactly(kingCaptured);
}

// The walk with the transposition table, run again without it in the rare search
// whose lines it could not vouch for.
int32_t Searcher::walkExactly(bool& kingCaptured) {
    if (m_nBestLines > BEST_LINE_COUNT) {
        TreeWalk walk(*this, false);
        return walk.run(kingCaptured);
    }
    const SearchSnapshot start(*this);
    const bool captured = kingCaptured;
    TreeWalk cached(*this);
    const int32_t result = cached.run(kingCaptured);
    if (m_stopped || cached.exact()) return result;
    ++m_uncachedReruns;
    start.restore(*this);
    kingCaptured = captured;
    TreeWalk walk(*this, false);
    return walk.run(kingCaptured);
}
