#pragma once

#include <algorithm>
#include <cstdint>

#include "search/searcher.h"

// What a search changes besides the position: the random state, the count, the game
// over flag, the chosen line, the line arrays and the best lines with their order.
// Taken before a search, it lets the search be run again from the same start.
struct SearchSnapshot {
    explicit SearchSnapshot(const Searcher& searcher)
        : random(searcher.m_random.state()),
          moves(searcher.m_movesConsidered),
          gameOver(searcher.m_gameOver),
          chosenLine(searcher.m_chosenLine) {
        std::copy(searcher.m_pvMoves, searcher.m_pvMoves + MAX_LINE, pvMoves);
        std::copy(searcher.m_pvScores, searcher.m_pvScores + MAX_LINE, pvScores);
        for (uint32_t i = 0; i < searcher.m_nBestLines; ++i) {
            order[i] = searcher.m_bestLines[i];
            lines[i] = *searcher.m_bestLines[i];
        }
    }
    void restore(Searcher& searcher) const {
        searcher.m_random.seed(random);
        searcher.m_movesConsidered = moves;
        searcher.m_gameOver = gameOver;
        searcher.m_chosenLine = chosenLine;
        std::copy(pvMoves, pvMoves + MAX_LINE, searcher.m_pvMoves);
        std::copy(pvScores, pvScores + MAX_LINE, searcher.m_pvScores);
        for (uint32_t i = 0; i < searcher.m_nBestLines; ++i) {
            searcher.m_bestLines[i] = order[i];
            *order[i] = lines[i];
        }
    }

    uint32_t random;
    MoveCount moves;
    bool gameOver;
    SearchLine chosenLine;
    MoveWord pvMoves[MAX_LINE];
    int32_t pvScores[MAX_LINE];
    // Room for BEST_LINE_COUNT lines: a searcher with more cannot be kept.
    SearchLine* order[BEST_LINE_COUNT];
    SearchLine lines[BEST_LINE_COUNT];
};
