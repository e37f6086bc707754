/*
 * Each call runs one implementation on the given board under a fresh log capture and packs board,
 * result and captured text into an outcome, so that twin boards can be compared.
 */
#include "oracle/equivalence.h"

#include "oracle/reference_search.h"
#include "search/walk_access.h"
#include "support/log_capture.h"

namespace oracle {

SearchOutcome thinkOn(Engine& board, Implementation engine, uint32_t seed) {
    LogCapture capture(board);
    const int32_t result = engine == Implementation::Optimised ? board.searcher().thinkSeeded(seed)
                                                               : referenceThinkSeeded(board, seed);
    return outcomeOf(board, result, capture.text());
}

SearchOutcome searchOn(Engine& board, Implementation engine, uint32_t seed, uint32_t ply) {
    LogCapture capture(board);
    SearchState& state = WalkAccess::of(board.searcher());
    state.m_random.seed(seed);
    state.m_gameOver = false;
    state.m_searchPly = ply;
    state.m_movesConsidered = 0;
    // The root's side comes from the game ply alone. `ply` is left out, so a start at an odd ply
    // is a node of the opponent and minimizes.
    state.m_whiteToMove = board.position().m_gamePly % 2 == 0;
    board.searcher().resetBestLines();
    bool kingCaptured = false;
    const int32_t result = engine == Implementation::Optimised
                               ? board.searcher().search(kingCaptured)
                               : referenceSearch(board, kingCaptured);
    return outcomeOf(board, result, capture.text());
}

}  // namespace oracle
