#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "board/move_text.h"
#include "board/status.h"
#include "search/searcher.h"
#include "search/transposition_table.h"

uint32_t Searcher::tieBreakSeed() {
#ifdef QUORVEL_FIXED_TIE_SEED
    return QUORVEL_FIXED_TIE_SEED;
#else
    return static_cast<uint32_t>(std::time(nullptr));
#endif
}

int32_t Searcher::think() {
    return thinkSeeded(tieBreakSeed());
}

void Searcher::prepareSearch(uint32_t seed) {
    m_random.seed(seed);
    m_gameOver = false;
    m_searchPly = 0;
    m_movesConsidered = 0;
    m_work = 0;
    m_whiteToMove = m_position.m_gamePly % 2 == 0;
    resetBestLines();
    m_chosenLine.length = 0;
    m_rootProgress.start();
    m_table.newSearch();
}

MoveWord Searcher::chooseMove(uint32_t seed) {
    prepareSearch(seed);

    bool kingCaptured = false;
    return static_cast<MoveWord>(search(kingCaptured));
}

int32_t Searcher::thinkSeeded(uint32_t seed) {
    MoveWord best = chooseMove(seed);
    // A stopped search has no move to play and nothing to show.
    if (m_stopped) return 1;
    if (!m_gameOver) playChosenMove(best);
    if (m_position.m_log) writeThinking();
    return 1;
}

void Searcher::playChosenMove(MoveWord move) {
    m_position.playMove(move);
    // The text is at most six characters, so it fits with its terminator.
    const MoveText text = moveToText(move, false);
    std::memset(m_moveText, 0, sizeof m_moveText);
    std::memcpy(m_moveText, text.chars, std::min(std::strlen(text.chars), sizeof m_moveText - 1));
}

// Each root move enters the best lines once its search has ended, so the first of
// them is the best of those.
MoveWord Searcher::bestRootMoveSoFar() const {
    const SearchLine& best = *m_bestLines[0];
    return best.length > 0 ? best.moves[0] : 0;
}

void Searcher::writeCutThinking() const {
    std::fputs("the search was cut short: the move is the best of the root moves it ended\n",
               m_position.m_log);
    writeThinking();
}

namespace {

// Below a count that reached its limit: the search considered more.
constexpr const char* COUNT_AT_LIMIT_NOTE =
    "(the count of moves considered stops at its limit: there were more)\n";

}  // namespace

// The count of generated moves, then the best lines, best first: the root value,
// and for every ply the static score and the move, captures marked.
void Searcher::writeThinking() const {
    FILE* const log = m_position.m_log;
    std::fprintf(log, "%s moves considered\n", m_movesConsidered.decimal().text);
    if (m_movesConsidered.saturated()) std::fputs(COUNT_AT_LIMIT_NOTE, log);
    for (uint32_t i = 0; i < m_nBestLines; ++i) {
        const SearchLine& line = *m_bestLines[i];
        std::fprintf(log, "[%5d ] ", line.score);
        for (uint32_t j = 0; j < line.length; ++j) {
            std::fprintf(log, "%5d ", line.scores[j]);
            std::fprintf(log, "%-5s ", moveToText(line.moves[j], true).c_str());
        }
        std::fputs("\n", log);
        std::fflush(log);
    }
}
