#pragma once

#include <cstdint>
#include <cstdio>

#include "board/chesspiece.h"
#include "board/move_record.h"
#include "board/move_word.h"
#include "board/ply_count.h"
#include "board/square.h"

constexpr int32_t PIECES_PER_SIDE = 16;
constexpr uint32_t JAIL_SIZE = 32;

// What a copy of a position takes as it stands: plain values, copied by `=`. A
// member added here is copied with no more work; a pointer into the position's own
// piece sets belongs in PieceLinks instead.
struct PositionValues {
    int32_t m_dimension = BOARD_EDGE;
    int32_t m_gamePly = 0;
    FILE* m_log = nullptr;
    int32_t m_moveSerial = 0;
    // The game's moves, for take-backs. Every move pushes one entry onto its mover's
    // history, so no game holds more moves than all histories have room for.
    MoveRecord<2 * PIECES_PER_SIDE*(MAX_HISTORY - 1)> m_record;
};

// The position's own piece sets and what points into them: a copy keeps its own
// sets, takes the pieces' values into them and points its squares and jail slots at
// its own pieces (Position::copyFrom). Pointers only, and counted: one added here
// fails to compile until copyFrom points it too.
struct PieceLinks {
    ChessPiece* m_board[SQUARE_COUNT] = {};
    ChessPiece* m_whitePieces = nullptr;
    ChessPiece* m_blackPieces = nullptr;
    ChessPiece* m_jail[JAIL_SIZE] = {};
};

// The game model: the squares, both piece sets with their histories, the jail of
// captured pieces, the record of the game's moves, the half-move count that names
// the side to move, making and taking back moves, and the diagram. It knows nothing of the search:
// the search (search/searcher.h) works on a position through these members and methods.
//
// The state is public because the rules, the search, the tests and the reference
// search read and build positions directly. It lives in the two bases alone, so
// that copyFrom copies every member: Position declares none of its own
// (position.cpp checks it).
class Position : public PositionValues, public PieceLinks {
  public:
    Position() = default;
    ~Position();
    Position(const Position&) = delete;
    Position& operator=(const Position&) = delete;

    // Game set-up (position.cpp). A new game starts the half-move count at 0.
    void newGame();
    void clearGame();
    // Fresh piece sets with every record off the board: the start of a set-up.
    void startEmptyGame();
    // The half-move count, as a set-up gives it; its parity names the side to move.
    int32_t setPly(int32_t n);
    int32_t ply() const { return m_gamePly; }
    bool whiteToMove() const { return whiteToMoveAt(m_gamePly); }
    // The other side is to move, and no move is made: the count moves on by one.
    void passTurn() { m_gamePly = nextPly(m_gamePly); }
    // Where refusals and other diagnostics are written: nowhere (null, as a position
    // starts) or the stream set.
    int32_t setLogFile(FILE* stream);

    // This position becomes a copy of `from`, its pieces in its own records, which
    // must exist (after newGame or startEmptyGame): the values by `=`, the squares
    // and jail slots pointed at its own pieces. So a copy plays and searches exactly
    // as the original would. False, and this position unspecified, when a square or
    // jail slot of `from` points outside its own sets.
    bool copyFrom(const Position& from);

    // Making and taking back moves (position_moves.cpp). forwardMove and reverseMove
    // leave the count alone, as the search makes and takes back its moves with them;
    // the moves of the game (userMove, playMove, takeBack) move it on and back.
    int32_t forwardMove(MoveWord& move, bool& kingCaptured);
    int32_t reverseMove(MoveWord& move);
    // Coordinate text; the move is made and recorded. A fifth letter q, r, b or n
    // picks what a promoting pawn becomes (a queen without one).
    int32_t userMove(const char* text);
    // The same for a move an interface's text named, already read: source,
    // destination and the promotion kind asked for.
    int32_t userMove(MoveWord move);
    // Makes a move the search chose and records it, so that takeBack can undo it.
    // The move word receives its jail slot and promotion marker.
    int32_t playMove(MoveWord& move);
    // Takes back the last move that userMove or playMove made since newGame or the
    // last set-up. False, and nothing changes, when there is none.
    bool takeBack();
    int32_t recordedMoves() const { return m_record.size(); }
    void logMoveError(int32_t code) const;
    // True when a full history forbids the move of `piece` to `dst`, whose generator
    // entry carried the castling and en passant bits `flags` (position_make.h).
    bool historyBlocks(const ChessPiece& piece, int32_t flags, Square dst) const;

    // The board changes of a listed move and of its take-back (position_make.h):
    // forwardMove validates the move first; a walk that makes only the moves the
    // generators list calls these directly. Checked: the histories' checks on every
    // step; the walk leaves them out.
    template <bool Checked = true>
    void applyListedMove(MoveWord& move, int32_t flags, bool& kingCaptured);
    template <bool Checked = true>
    void takeBackMove(MoveWord& move);
    // The jail slot the next capture goes to.
    uint32_t lowestFreeJailSlot() const;

    // The board diagram (position_display.cpp).
    int32_t printBoard(FILE* stream) const;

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

  private:
    // A made move of the game: onto the record, and the other side to move.
    void recordMove(MoveWord move);
    // forwardMove's checks and changes; `flags` receives the generator entry's
    // castling and en passant bits, which forwardMove leaves out of the word.
    int32_t makeCheckedMove(MoveWord& move, int32_t& flags, bool& kingCaptured);
};
