/*
 * Runs one search with the chosen engine and packs its result, the board's state and the captured
 * log into an outcome to compare. thinkOn uses the full thinking entry point; searchOn sets the
 * root state itself, then calls the bare search.
 */
#include "oracle/equivalence.h"

#include "oracle/reference_search.h"
#include "support/log_capture.h"

namespace oracle {

SearchOutcome thinkOn(ChessBoard& board, Engine engine, uint32_t seed) {
    LogCapture capture(board);
    const int32_t result =
        engine == Engine::Optimised ? board.thinkSeeded(seed) : referenceThinkSeeded(board, seed);
    return outcomeOf(board, result, capture.text());
}

SearchOutcome searchOn(ChessBoard& board, Engine engine, uint32_t seed, uint32_t ply) {
    LogCapture capture(board);
    board.m_random.seed(seed);
    board.m_gameOver = false;
    board.m_searchPly = ply;
    board.m_movesConsidered = 0;
    // The game ply, not the `ply` argument, picks the side: 6 is White's, 7 Black's.
    board.m_whiteToMove = board.m_gamePly % 2 == 0;
    board.resetBestLines();
    bool kingCaptured = false;
    const int32_t result = engine == Engine::Optimised ? board.search(kingCaptured)
                                                       : referenceSearch(board, kingCaptured);
    return outcomeOf(board, result, capture.text());
}

}  // namespace oracle
