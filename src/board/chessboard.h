#pragma once

#include <cstdint>
#include <cstdio>

#include "board/chesspiece.h"
#include "board/move_word.h"
#include "board/square.h"
#include "search/root_progress.h"
#include "search/search_line.h"
#include "search/tie_break_random.h"

constexpr int32_t PIECES_PER_SIDE = 16;
constexpr uint32_t JAIL_SIZE = 32;
constexpr uint32_t BEST_LINE_COUNT = 8;
constexpr uint32_t DEFAULT_DEPTH = 4;
// setMaxDepth keeps the depth within 1..MAX_DEPTH, so a line always fits MAX_LINE.
constexpr uint32_t MAX_DEPTH = MAX_LINE - 1;

// The engine object: the squares, both piece sets, the jail of captured pieces,
// the search settings and the places where the search leaves its results.
//
// The front end drives it through the methods only. The state is public because
// the tests and the reference search build positions and read results directly.
class ChessBoard {
  public:
    ChessBoard();
    ~ChessBoard();
    ChessBoard(const ChessBoard&) = delete;
    ChessBoard& operator=(const ChessBoard&) = delete;

    // Game set-up (chessboard.cpp).
    void newGame();
    void clearGame();

    // Settings and results.
    int32_t setPly(int32_t n);
    uint32_t getMaxDepth() const { return m_maxDepth; }
    void setMaxDepth(int32_t n);
    int32_t setLogFile(FILE* stream);
    bool isGameOver() const { return m_gameOver; }
    const char* getMoveText() const { return m_moveText; }

    int32_t allocBestLines(uint32_t count);
    void resetBestLines();

    // Making and taking back moves (chessboard_moves.cpp).
    int32_t forwardMove(MoveWord& move, bool& kingCaptured);
    int32_t reverseMove(MoveWord& move);
    int32_t userMove(const char* text);
    void logMoveError(int32_t code) const;

    // The board diagram (chessboard_display.cpp).
    int32_t printBoard(FILE* stream) const;

    // The engine's own move (search/think.cpp, search/search.cpp).
    int32_t think();
    // As think, with the tie-break draws seeded by the caller, so a search repeats.
    int32_t thinkSeeded(uint32_t seed);
    // think's search without its move: the chosen move is returned and not made, the
    // best lines and the count stay for the caller, and nothing is written. 0 with
    // isGameOver() when there is no move.
    MoveWord chooseMove(uint32_t seed);
    // The thinking output of the last search on the diagnostics stream.
    void writeThinking() const;
    int32_t search(bool& kingCaptured);

    // Rules the board, the search and its root filter share.
    // A pawn becomes a queen on the far rank: White's is the eighth, Black's the first.
    static constexpr bool promotes(int32_t id, Square dst) {
        return (id == piece_id::WHITE_PAWN && dst >= SQUARE_COUNT - BOARD_EDGE) ||
               (id == piece_id::BLACK_PAWN && dst < BOARD_EDGE);
    }
    static constexpr int32_t queenOf(bool white) {
        return white ? piece_id::WHITE_QUEEN : piece_id::BLACK_QUEEN;
    }
    // The pawn taken en passant stands beside the destination, one rank behind it
    // as seen from the capturing pawn.
    static constexpr Square enPassantVictim(bool whiteMover, Square dst) {
        return whiteMover ? dst - BOARD_EDGE : dst + BOARD_EDGE;
    }

    ChessPiece* m_board[SQUARE_COUNT] = {};
    ChessPiece* m_whitePieces = nullptr;
    ChessPiece* m_blackPieces = nullptr;
    ChessPiece* m_jail[JAIL_SIZE] = {};
    int32_t m_dimension = BOARD_EDGE;
    uint32_t m_maxDepth = DEFAULT_DEPTH;
    uint32_t m_searchPly = 0;
    int32_t m_gamePly = 0;
    bool m_whiteToMove = true;
    // 64 bits wide: a deep exhaustive search generates more than 2^31 moves.
    int64_t m_movesConsidered = 0;
    char m_moveText[8] = {};
    FILE* m_log = stdout;
    bool m_gameOver = false;
    int32_t m_moveSerial = 0;
    MoveWord m_pvMoves[MAX_LINE] = {};
    int32_t m_pvScores[MAX_LINE] = {};
    uint32_t m_nBestLines = 0;
    SearchLine** m_bestLines = nullptr;
    TieBreakRandom m_random;
    RootProgress m_rootProgress;

  private:
    // The search's fast walk makes its own moves on the board and keeps the best
    // lines through updateBestLines.
    friend class TreeWalk;

    void releaseBestLines();
    uint32_t lowestFreeJailSlot() const;
    // The board changes of a listed move and of its take-back (chessboard_make.h):
    // forwardMove validates the move first, the search's walk knows it is listed.
    // `flags` are the generator entry's castling and en passant bits; historyBlocks
    // says whether a full history forbids the move.
    bool historyBlocks(const ChessPiece& piece, int32_t flags, Square dst) const;
    void applyListedMove(MoveWord& move, int32_t flags, bool& kingCaptured);
    void takeBackMove(MoveWord& move);
    int32_t material() const;
    void updateBestLines(MoveWord move, int32_t staticScore, int32_t value);
    int32_t searchPlain(bool& kingCaptured);
};
