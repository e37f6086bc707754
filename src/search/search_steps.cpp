#include "board/position.h"
#include "rules/interface_rules.h"
#include "search/search_scores.h"
#include "search/searcher.h"

// The steps every walk of the search shares (searcher.h): the root filter, the
// material, the best lines and the chosen line. They call no walk, so the walks and
// the search that picks one of them build on them and not on each other.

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
