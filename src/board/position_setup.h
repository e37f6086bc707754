#pragma once

#include <cstdint>
#include <string>

#include "board/position.h"
#include "board/square.h"

// Setting up a position from text, for every front end: FEN, and xboard's edit mode.
// Both fill the same plain Description, which is checked against what the game
// model (Position) can hold and then laid onto the board, or refused with the board
// untouched.
//
// A refusal is a reason: a fixed text that says what is wrong, for a front end to show.
// Null means accepted.
namespace setup {

using Refusal = const char*;

// One right per way of castling, indexed like CASTLING_ROWS: White king side, White
// queen side, Black king side, Black queen side.
constexpr int CASTLING_RIGHT_COUNT = 4;

struct Description {
    int8_t squares[SQUARE_COUNT] = {};  // a piece id per square, EMPTY for none
    bool whiteToMove = true;
    bool castling[CASTLING_RIGHT_COUNT] = {};
    // The square a pawn of the side not to move passed over with a double step that
    // was the latest move; NO_SQUARE when no en passant capture is possible.
    Square enPassant = NO_SQUARE;
};

// FEN text: piece placement, side to move, castling rights, en passant square, and
// optionally the two counters (read for their form, not kept). Blanks may lead and
// trail; a newline ends the text. On a refusal `position` is unspecified.
Refusal parseFen(const char* text, Description& position);

// The pieces on the board, with the given side to move, no castling and no en passant.
Description positionOf(const Position& board, bool whiteToMove);

// The board's whole position, with the given side to move: the pieces, a castling
// right where that way's king and rook stand on their home squares and have never
// moved, and the en passant square when the latest move was a pawn's double step of
// the side not to move. An accepted applyPosition comes back as it went in, castling
// rights dropped by its check aside.
Description describePosition(const Position& board, bool whiteToMove);

// The inverse of parseFen: the four fields a Description holds, then the counters as
// "0 1", which it does not keep. parseFen reads it back to the same Description.
std::string writeFen(const Description& position);

// writeFen of describePosition: the board's position as FEN.
std::string fenOf(const Position& board, bool whiteToMove);

// Which positions a set-up takes. No game has the side not to move in check: the
// side to move could take its king. The model holds such a position all the same,
// as the search reaches one after every move that leaves a king attacked, and the
// search's tests start from some.
enum class Admit {
    GAME_POSITIONS,  // what an interface may set up
    ANY_HELD,        // whatever the model holds
};

// What the board's model cannot hold: more than 16 pieces of a side, more pieces of a
// kind than the pawn slots leave room for, other than one king a side, pawns on the
// first or last rank, an en passant square that names no pawn's double step; and,
// for GAME_POSITIONS, the king of the side not to move in check. A castling right
// whose king or rook is not on its home square is dropped, not refused.
Refusal checkPosition(const Description& position, Admit admit = Admit::GAME_POSITIONS);

// Whether the king and the rook of one way of castling stand on their home squares.
bool castlingPiecesAtHome(const Description& position, int right);

// Lays the position onto the board, or refuses it and leaves the board as it was.
// The board's model then holds it like this:
// - each piece takes the slot newGame gives its kind, the one it stands on first;
//   pieces of a kind beyond its slots (promoted ones) take free pawn slots;
// - a piece counts as unmoved only on its slot's start square, a king or rook only
//   with a castling right as well; a pawn off its start rank has moved;
// - the pieces that have moved made one move each, all at serial 1, before the game
//   began; the pawn the en passant square names made its double step after them, as
//   the latest move; the board's move serial is that of the latest move (0 when no
//   piece has moved, as after newGame);
// - the jail and the record of moves are empty; the side to move gives the ply parity
//   (0 for White, 1 for Black), which a front end keeps for its own count.
Refusal applyPosition(const Description& position, Position& board,
                      Admit admit = Admit::GAME_POSITIONS);

// FEN text laid onto the board: parseFen, then applyPosition, the one way every front
// end, test and tool sets a board up from FEN. A refusal of the text or of its
// position leaves the board as it was; an accepted one leaves the FEN's side to move
// as the board's ply parity.
Refusal loadFen(const char* text, Position& board, Admit admit = Admit::GAME_POSITIONS);

// xboard's edit mode. It starts from the board's pieces and side to move and takes
// one subcommand per line: `c` switches the colour of the pieces placed (White at
// first), `Pa4` places a piece of that colour (one of PNBRQK), `xa4` empties a square,
// `#` empties the board, `.` ends the mode. The side to move never changes. At the
// end, a king and a rook on their home squares may castle; no en passant is possible.
class EditMode {
  public:
    enum class Step {
        CONTINUE,  // a subcommand was carried out
        DONE,      // `.`: position() is the result
        UNKNOWN,   // not a subcommand; nothing changed
    };

    EditMode(const Position& board, bool whiteToMove);

    // One line as read, its newline and trailing blanks allowed.
    Step handle(const char* line);
    const Description& position() const { return m_position; }

  private:
    Description m_position;
    bool m_whitePieces = true;
};

}  // namespace setup
