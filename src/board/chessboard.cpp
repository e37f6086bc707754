#include "board/chessboard.h"

#include "search/split_search.h"

namespace {

// The back rank from the a-file to the h-file, as white ids.
constexpr int32_t BACK_RANK[BOARD_EDGE] = {
    piece_id::WHITE_ROOK, piece_id::WHITE_KNIGHT, piece_id::WHITE_BISHOP, piece_id::WHITE_QUEEN,
    piece_id::WHITE_KING, piece_id::WHITE_BISHOP, piece_id::WHITE_KNIGHT, piece_id::WHITE_ROOK,
};

// White index i starts on square i; black index k on square 63 - k, so the black
// set runs from h8 towards a8 and then from h7 towards a7. The search visits the
// pieces in this order, so the order is part of the engine's behaviour.
constexpr Square whiteStartSquare(int32_t index) {
    return index;
}
constexpr Square blackStartSquare(int32_t index) {
    return SQUARE_COUNT - 1 - index;
}

constexpr int32_t startKind(Square square) {
    const int32_t rank = rankOf(square);
    if (rank == 1) return piece_id::WHITE_PAWN;
    if (rank == BOARD_EDGE - 2) return piece_id::BLACK_PAWN;
    const int32_t white = BACK_RANK[fileOf(square)];
    return rank == 0 ? white : white + piece_id::BLACK_OFFSET;
}

}  // namespace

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
    for (ChessPiece*& square : m_board)
        square = nullptr;
    for (ChessPiece*& slot : m_jail)
        slot = nullptr;
}

void ChessBoard::newGame() {
    clearGame();
    m_whitePieces = new ChessPiece[PIECES_PER_SIDE];
    m_blackPieces = new ChessPiece[PIECES_PER_SIDE];
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        m_whitePieces[i].m_pDimension = &m_dimension;
        m_blackPieces[i].m_pDimension = &m_dimension;
    }
    auto placeAt = [this](ChessPiece& piece, Square square) {
        piece.place(startKind(square), square);
        m_board[square] = &piece;
    };
    for (int32_t i = 0; i < BOARD_EDGE; ++i)
        placeAt(m_whitePieces[i], whiteStartSquare(i));
    for (int32_t i = 0; i < BOARD_EDGE; ++i)
        placeAt(m_blackPieces[i], blackStartSquare(i));
    for (int32_t i = BOARD_EDGE; i < PIECES_PER_SIDE; ++i) {
        placeAt(m_whitePieces[i], whiteStartSquare(i));
        placeAt(m_blackPieces[i], blackStartSquare(i));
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
    if (depth == 0 || depth > MAX_DEPTH || depth == m_maxDepth) return;
    m_maxDepth = depth;
}

int32_t ChessBoard::setLogFile(FILE* stream) {
    m_log = stream;
    return 1;
}

int32_t ChessBoard::allocBestLines(uint32_t count) {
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
    m_nBestLines = 0;
}
