#include <algorithm>

#include "board/chessboard.h"
#include "search/search_scores.h"
#include "search/split_search.h"
#include "search/tree_walk.h"

namespace {

// What a search changes besides the position, kept to run it again from the start.
struct SearchStart {
    explicit SearchStart(const ChessBoard& board)
        : random(board.m_random.state()),
          moves(board.m_movesConsidered),
          gameOver(board.m_gameOver),
          chosen(board.chosenLine()) {
        std::copy(board.m_pvMoves, board.m_pvMoves + MAX_LINE, pvMoves);
        std::copy(board.m_pvScores, board.m_pvScores + MAX_LINE, pvScores);
        for (uint32_t i = 0; i < board.m_nBestLines && i < BEST_LINE_COUNT; ++i) {
            order[i] = board.m_bestLines[i];
            lines[i] = *board.m_bestLines[i];
        }
    }
    void restore(ChessBoard& board, SearchLine& chosenLine) const {
        board.m_random.seed(random);
        board.m_movesConsidered = moves;
        board.m_gameOver = gameOver;
        chosenLine = chosen;
        std::copy(pvMoves, pvMoves + MAX_LINE, board.m_pvMoves);
        std::copy(pvScores, pvScores + MAX_LINE, board.m_pvScores);
        for (uint32_t i = 0; i < board.m_nBestLines && i < BEST_LINE_COUNT; ++i) {
            board.m_bestLines[i] = order[i];
            *order[i] = lines[i];
        }
    }

    uint32_t random;
    int64_t moves;
    bool gameOver;
    SearchLine chosen;
    MoveWord pvMoves[MAX_LINE];
    int32_t pvScores[MAX_LINE];
    SearchLine* order[BEST_LINE_COUNT];
    SearchLine lines[BEST_LINE_COUNT];
};

int32_t sideMaterial(const ChessPiece* pieces) {
    int32_t sum = 0;
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        if (pieces[i].m_alive) sum += PIECE_CATALOGUE[pieces[i].m_type].value;
    }
    return sum * POINTS_PER_PAWN;
}

}  // namespace

// Material from the point of view of the side the search maximises for.
int32_t ChessBoard::material() const {
    const int32_t white = sideMaterial(m_whitePieces);
    const int32_t black = sideMaterial(m_blackPieces);
    return m_whiteToMove ? white - black : black - white;
}

// Keeps the root move among the eight best lines when it beats the last of them.
// An equal score goes above the older lines of that score.
void ChessBoard::updateBestLines(MoveWord move, int32_t staticScore, int32_t value) {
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

void ChessBoard::keepChosenLine(int32_t value, const MoveWord* moves, const int32_t* scores) {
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
int32_t ChessBoard::search(bool& kingCaptured) {
    m_stopped = false;
    if (!TreeWalk::suits(*this)) return searchPlain(kingCaptured);
    int32_t result = 0;
    if (SplitSearch::run(*this, kingCaptured, result)) return result;
    return walkExactly(kingCaptured);
}

// The walk with the transposition table, run again without it in the rare search
// whose lines it could not vouch for.
int32_t ChessBoard::walkExactly(bool& kingCaptured) {
    if (m_nBestLines > BEST_LINE_COUNT) {
        TreeWalk walk(*this, false);
        return walk.run(kingCaptured);
    }
    const SearchStart start(*this);
    const bool captured = kingCaptured;
    TreeWalk cached(*this);
    const int32_t result = cached.run(kingCaptured);
    if (m_stopped || cached.exact()) return result;
    ++m_uncachedReruns;
    start.restore(*this, m_chosenLine);
    kingCaptured = captured;
    TreeWalk walk(*this, false);
    return walk.run(kingCaptured);
}
