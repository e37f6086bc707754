#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "board/chessboard.h"
#include "board/move_text.h"
#include "board/status.h"
#include "search/transposition_table.h"

uint32_t ChessBoard::tieBreakSeed() {
#ifdef QUORVEL_FIXED_TIE_SEED
    return QUORVEL_FIXED_TIE_SEED;
#else
    return static_cast<uint32_t>(std::time(nullptr));
#endif
}

int32_t ChessBoard::think() {
    return thinkSeeded(tieBreakSeed());
}

void ChessBoard::prepareSearch(uint32_t seed) {
    m_random.seed(seed);
    m_gameOver = false;
    m_searchPly = 0;
    m_movesConsidered = 0;
    m_whiteToMove = m_gamePly % 2 == 0;
    resetBestLines();
    m_chosenLine.length = 0;
    m_rootProgress.start();
    transpositionTable().newSearch();
}

MoveWord ChessBoard::chooseMove(uint32_t seed) {
    prepareSearch(seed);

    bool kingCaptured = false;
    return static_cast<MoveWord>(search(kingCaptured));
}

int32_t ChessBoard::thinkSeeded(uint32_t seed) {
    MoveWord best = chooseMove(seed);
    // A stopped search has no move to play and nothing to show.
    if (m_stopped) return 1;
    if (!m_gameOver) {
        // The flag is not read: the move comes from the search.
        bool kingCaptured = false;
        if (forwardMove(best, kingCaptured) == MOVE_OK) m_record.push(best);
        // The text is at most six characters, so it fits with its terminator.
        const char* text = moveToText(best, false);
        std::memset(m_moveText, 0, sizeof m_moveText);
        std::memcpy(m_moveText, text, std::min(std::strlen(text), sizeof m_moveText - 1));
    }
    if (m_log) writeThinking();
    return 1;
}

// The count of generated moves, then the best lines, best first: the root value,
// and for every ply the static score and the move, captures marked.
void ChessBoard::writeThinking() const {
    std::fprintf(m_log, "%" PRId64 " moves considered\n", m_movesConsidered);
    for (uint32_t i = 0; i < m_nBestLines; ++i) {
        const SearchLine& line = *m_bestLines[i];
        std::fprintf(m_log, "[%5d ] ", line.score);
        for (uint32_t j = 0; j < line.length; ++j) {
            std::fprintf(m_log, "%5d ", line.scores[j]);
            std::fprintf(m_log, "%-5s ", moveToText(line.moves[j], true));
        }
        std::fputs("\n", m_log);
        std::fflush(m_log);
    }
}
