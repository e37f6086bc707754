/*
 * Sets up and tears down the board object: the piece arrays, the pointers into them, the best
 * lines and a few settings. A new game runs from newGame through startEmptyGame to clearGame, so
 * the old pieces go before new ones are allocated. The two arrays own the pieces, while the
 * squares and the jail only point into them.
 */
#include "board/chessboard.h"

#include <initializer_list>

#include "board/start_layout.h"
#include "search/split_search.h"

ChessBoard::ChessBoard() {
    allocBestLines(BEST_LINE_COUNT);
    m_gameOver = false;
    // The parallel search's workers exist before any search, so none allocates.
    SplitSearch::prepare();
}

ChessBoard::~ChessBoard() {
    clearGame();
    releaseBestLines();
}

void ChessBoard::clearGame() {
    delete[] m_whitePieces;
    m_whitePieces = nullptr;
    delete[] m_blackPieces;
    m_blackPieces = nullptr;
    // These pointers led into the arrays just deleted and would dangle.
    for (ChessPiece*& square : m_board)
        square = nullptr;
    for (ChessPiece*& slot : m_jail)
        slot = nullptr;
    m_record.clear();
}

void ChessBoard::startEmptyGame() {
    clearGame();
    m_whitePieces = new ChessPiece[PIECES_PER_SIDE];
    m_blackPieces = new ChessPiece[PIECES_PER_SIDE];
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        // place reads the edge length through this pointer, so it must be set before a piece is
        // placed.
        m_whitePieces[i].m_pDimension = &m_dimension;
        m_blackPieces[i].m_pDimension = &m_dimension;
    }
}

void ChessBoard::newGame() {
    startEmptyGame();
    for (const bool white : {true, false}) {
        ChessPiece* const set = white ? m_whitePieces : m_blackPieces;
        for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
            const Square square = start_layout::startSquare(white, i);
            set[i].place(start_layout::startKind(square), square);
            m_board[square] = &set[i];
        }
    }
}

int32_t ChessBoard::setPly(int32_t n) {
    m_gamePly = n;
    return 1;
}

void ChessBoard::setMaxDepth(int32_t n) {
    // Compared unsigned, so a negative depth is refused with the too-large ones.
    // A depth of 0 would give the search no ply to end at.
    const uint32_t depth = static_cast<uint32_t>(n);
    // A refused value leaves the old depth in force and is not reported.
    if (depth == 0 || depth > MAX_DEPTH || depth == m_maxDepth) return;
    m_maxDepth = depth;
}

int32_t ChessBoard::setLogFile(FILE* stream) {
    // Null silences the move messages; the board does not close the stream here.
    m_log = stream;
    return 1;
}

int32_t ChessBoard::allocBestLines(uint32_t count) {
    // An unchanged count keeps the lines and their contents.
    if (m_nBestLines == count) return 1;
    releaseBestLines();
    m_nBestLines = count;
    m_bestLines = new SearchLine*[count];
    for (uint32_t i = 0; i < count; ++i)
        m_bestLines[i] = new SearchLine;
    resetBestLines();
    return 1;
}

void ChessBoard::resetBestLines() {
    for (uint32_t i = 0; i < m_nBestLines; ++i) {
        m_bestLines[i]->score = EMPTY_LINE_SCORE;
        m_bestLines[i]->length = 0;
    }
}

void ChessBoard::releaseBestLines() {
    for (uint32_t i = 0; i < m_nBestLines; ++i)
        delete m_bestLines[i];
    delete[] m_bestLines;
    m_bestLines = nullptr;
    // The zero count makes a second release harmless and lets allocBestLines allocate again.
    m_nBestLines = 0;
}
