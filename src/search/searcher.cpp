#include "search/searcher.h"

Searcher::Searcher(Position& position, TranspositionTable& table)
    : SearchState(position), m_table(table) {
    allocBestLines(BEST_LINE_COUNT);
}

Searcher::~Searcher() {
    releaseBestLines();
}

void Searcher::setMaxDepth(int32_t n) {
    // Compared unsigned, so a negative depth is refused with the too-large ones.
    // A depth of 0 would give the search no ply to end at.
    const uint32_t depth = static_cast<uint32_t>(n);
    if (depth == 0 || depth > MAX_DEPTH || depth == m_maxDepth) return;
    m_maxDepth = depth;
}

int32_t Searcher::allocBestLines(uint32_t count) {
    if (m_nBestLines == count) return 1;
    releaseBestLines();
    m_nBestLines = count;
    m_bestLines = new SearchLine*[count];
    for (uint32_t i = 0; i < count; ++i)
        m_bestLines[i] = new SearchLine;
    resetBestLines();
    return 1;
}

void Searcher::resetBestLines() {
    for (uint32_t i = 0; i < m_nBestLines; ++i) {
        m_bestLines[i]->score = EMPTY_LINE_SCORE;
        m_bestLines[i]->length = 0;
    }
}

void Searcher::releaseBestLines() {
    for (uint32_t i = 0; i < m_nBestLines; ++i)
        delete m_bestLines[i];
    delete[] m_bestLines;
    m_bestLines = nullptr;
    m_nBestLines = 0;
}
