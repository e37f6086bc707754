#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "board/chesspiece.h"
#include "board/move_record.h"
#include "board/move_word.h"
#include "board/square.h"
#include "search/root_progress.h"
#include "search/root_restriction.h"
#include "search/search_line.h"
#include "search/tie_break_random.h"

class SubtreeHook;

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
    // Fresh piece sets with every record off the board: the start of a set-up.
    void startEmptyGame();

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
    // Coordinate text; the move is made and recorded. A fifth letter q, r, b or n
    // picks what a promoting pawn becomes (a queen without one).
    int32_t userMove(const char* text);
    // Takes back the last move that userMove or think made since newGame or the last
    // set-up. False, and nothing changes, when there is none.
    bool takeBack();
    int32_t recordedMoves() const { return m_record.size(); }
    void logMoveError(int32_t code) const;
    // True when a full history forbids the move of `piece` to `dst`, whose generator
    // entry carried the castling and en passant bits `flags` (chessboard_make.h).
    bool historyBlocks(const ChessPiece& piece, int32_t flags, Square dst) const;

    // The board diagram (chessboard_display.cpp).
    int32_t printBoard(FILE* stream) const;

    // The engine's own move (search/think.cpp, search/search.cpp).
    int32_t think();
    // The seed think draws its tie-breaks from: the clock, so calls within the same
    // second draw alike; a fixed one in fuzz builds, so that a finding repeats.
    static uint32_t tieBreakSeed();
    // As think, with the tie-break draws seeded by the caller, so a search repeats.
    int32_t thinkSeeded(uint32_t seed);
    // The state every root search starts from: the tie-break seed, cleared counters
    // and flags, the side to move from the ply, reset best lines.
    void prepareSearch(uint32_t seed);
    // think's search without its move: the chosen move is returned and not made, the
    // best lines and the count stay for the caller, and nothing is written. 0 with
    // isGameOver() when there is no move.
    MoveWord chooseMove(uint32_t seed);
    // The thinking output of the last search on the diagnostics stream.
    void writeThinking() const;
    // The line of the move the last search chose (length 0 when it found none). The
    // best lines rank equal values newest first, while the tie rule may choose an
    // older one, which can even have fallen out of them.
    const SearchLine& chosenLine() const { return m_chosenLine; }
    int32_t search(bool& kingCaptured);
    // Searches run again without the transposition table because their lines could
    // not be vouched for (search.cpp), since the board was made: for the tests.
    uint64_t uncachedReruns() const { return m_uncachedReruns; }

    // Stopping a search from another thread. While *flag reads true the search
    // unwinds, taking back every move it made: the board, pieces, jail and move
    // serial are as before, m_gameOver stays false and think makes no move and
    // writes nothing. Lines and random state are then unspecified. Null (the
    // default) lets every search run to its end.
    void setStopFlag(const std::atomic<bool>* flag) { m_stopFlag = flag; }
    // The last think or search was cut short by the stop flag or the move budget.
    bool wasStopped() const { return m_stopped; }
    // A search that has considered this many moves stops as if the stop flag were
    // set, at the same points: so deep searches can be cut short at a place that
    // repeats, as the fuzz targets need. 0 (the default): no budget.
    void setMoveBudget(int64_t moves) { m_moveBudget = moves > 0 ? moves : NO_MOVE_BUDGET; }

    // Rules the board, the search and its root filter share.
    // A pawn becomes a queen on the far rank: White's is the eighth, Black's the first.
    static constexpr bool promotes(int32_t id, Square dst) {
        return (id == piece_id::WHITE_PAWN && dst >= SQUARE_COUNT - BOARD_EDGE) ||
               (id == piece_id::BLACK_PAWN && dst < BOARD_EDGE);
    }
    // The piece a promoting pawn of this colour becomes.
    static constexpr int32_t promotedId(bool white, PromotionKind kind) {
        constexpr int32_t WHITE_IDS[PROMOTION_KIND_COUNT] = {
            piece_id::WHITE_QUEEN, piece_id::WHITE_KNIGHT, piece_id::WHITE_BISHOP,
            piece_id::WHITE_ROOK};
        const int32_t id = WHITE_IDS[static_cast<uint32_t>(kind)];
        return white ? id : id + piece_id::BLACK_OFFSET;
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
    // Where the root notes its progress: the board's own, or, on the copies a
    // parallel search works on, the searched board's.
    RootProgress* m_progressNotes = &m_rootProgress;
    // The root moves the search may choose from; empty: all of them.
    RootRestriction m_rootRestriction;
    // The game's moves, for take-backs. Every move pushes one entry onto its mover's
    // history, so no game holds more moves than all histories have room for.
    MoveRecord<2 * PIECES_PER_SIDE*(MAX_HISTORY - 1)> m_record;

  private:
    SearchLine m_chosenLine;
    static constexpr int64_t NO_MOVE_BUDGET = INT64_MAX;
    const std::atomic<bool>* m_stopFlag = nullptr;
    int64_t m_moveBudget = NO_MOVE_BUDGET;
    bool m_stopped = false;
    SubtreeHook* m_subtreeHook = nullptr;
    uint64_t m_uncachedReruns = 0;

    // The search's fast walk makes its own moves on the board and keeps the best
    // lines through updateBestLines.
    friend class TreeWalk;
    // The parallel search walks the plies above its split with searchPlain and a
    // subtree hook, and its workers search the subtrees on copies of the board.
    friend class SplitSearch;

    void releaseBestLines();
    // forwardMove's checks and changes; `flags` receives the generator entry's
    // castling and en passant bits, which forwardMove leaves out of the word.
    int32_t makeCheckedMove(MoveWord& move, int32_t& flags, bool& kingCaptured);
    uint32_t lowestFreeJailSlot() const;
    // The board changes of a listed move and of its take-back (chessboard_make.h):
    // forwardMove validates the move first, the search's walk knows it is listed.
    // Checked: the histories' checks on every step; the walk leaves them out.
    template <bool Checked = true>
    void applyListedMove(MoveWord& move, int32_t flags, bool& kingCaptured);
    template <bool Checked = true>
    void takeBackMove(MoveWord& move);
    int32_t material() const;
    void updateBestLines(MoveWord move, int32_t staticScore, int32_t value);
    // The root keeps its own line, the chosen move's, which it copies nowhere else.
    void keepChosenLine(int32_t value, const MoveWord* moves, const int32_t* scores);
    int32_t searchPlain(bool& kingCaptured);
    int32_t walkExactly(bool& kingCaptured);
    // True once the stop flag is set or the search, having considered `considered`
    // moves, has used up its budget; the search then unwinds.
    bool stopRequested(int64_t considered) const {
        return considered >= m_moveBudget ||
               (m_stopFlag != nullptr && m_stopFlag->load(std::memory_order_relaxed));
    }
};
