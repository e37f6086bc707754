#pragma once

#include <cstdint>

#include "board/chesspiece.h"

// The key of a search node for the transposition table: two nodes with the same key
// have subtrees with the same value, king flag, count of generated moves and count of
// tie-break draws. It is built from the parts below, each of which changes those
// results somewhere, and hashed to 64 bits.
//
// The pieces go by slot, not by square: the walk visits a side's pieces in slot
// order, and the draws follow that order. Kinds count because a promoted pawn moves
// as its new kind. The rest of a piece's history matters only through the rules that
// read it: castling (king and corner piece unmoved), en passant (the pawn beside
// made its double step after the capturer's last move) and the frozen piece (no room
// left in its history).
namespace node_key {

// The parts, as bits, so that a test can leave one out and watch the search go wrong.
enum Part : uint32_t {
    PLACEMENT = 1u << 0,   // each slot captured, or its square and kind
    UNMOVED = 1u << 1,     // kings and corner pieces that have not moved
    EN_PASSANT = 1u << 2,  // pawns that may be taken en passant, and by which pawn
    ROOM = 1u << 3,        // pieces whose history is close enough to full to matter
    DEPTH = 1u << 4,       // the remaining depth
    PLY = 1u << 5,         // the ply, for the lean of the static scores
    SIDES = 1u << 6,       // the side to move and the side maximised for
    RULE = 1u << 7,        // the leaf rule or the line sum
    ALL = (1u << 8) - 1,
};

struct Node {
    uint32_t remaining;  // plies searched below and at the node
    uint32_t ply;
    bool whiteMoves;
    bool whiteMaximized;
    bool leafRule = false;
};

// A piece whose history has at least this much room left cannot freeze within the
// subtree: its side moves at most once every other ply.
constexpr int32_t roomThatMatters(uint32_t remaining) {
    return static_cast<int32_t>((remaining + 1) / 2);
}

// The key of the node with these piece sets (PIECES_PER_SIDE each) and squares.
uint64_t keyOf(const ChessPiece* white, const ChessPiece* black, const ChessPiece* const* squares,
               const Node& node, uint32_t parts = ALL);

// The same key in pieces, for a walk that keeps it move by move (KeptKey):
// keyOf = ownWords ^ passantWords ^ roomWords ^ contextWord.
//
// A piece's own words, its placement and whether it is unmoved, change only when it
// moves, is captured or promotes; `slot` counts white's pieces first.
uint64_t ownWord(const ChessPiece& piece, int32_t slot, uint32_t parts);
// The placement word alone, of a piece of kind `type` on `square`.
uint64_t placementWord(int32_t slot, int32_t type, Square square, uint32_t parts);
uint64_t ownWords(const ChessPiece* white, const ChessPiece* black, uint32_t parts);
// The pawns that may take en passant, found on their passant ranks of `squares`.
uint64_t passantWords(const ChessPiece* white, const ChessPiece* black,
                      const ChessPiece* const* squares, uint32_t parts);
// The pieces whose room matters at `remaining`.
uint64_t roomWords(const ChessPiece* white, const ChessPiece* black, uint32_t remaining,
                   uint32_t parts);
uint64_t contextWord(const Node& node, uint32_t parts);
// True when no piece of a search of `depth` plies from this position can come near
// enough to the end of its history for its room to enter a key.
bool roomNeverMatters(const ChessPiece* white, const ChessPiece* black, uint32_t depth);

// True when the key names every node of a search from this position: no live piece's
// latest serial is above the board's move serial, so each move the search makes is
// newer than all of them, as en passant compares. (The walk's boards satisfy
// TreeWalk::suits, so each m_nMoves indexes its history.)
bool keysHold(const ChessPiece* white, const ChessPiece* black, int32_t moveSerial);

// While set, every walk checks the key it keeps against keyOf at each node where it
// keeps one, and counts the nodes and the keys that differ; builds without NDEBUG
// check always and stop at the first that differs.
void setCheckingKeys(bool on);
bool checkingKeys();
struct KeyChecks {
    uint64_t checked;
    uint64_t differed;
};
KeyChecks keyChecks();
void noteKeyCheck(bool differed);

// The parts the search's keys are made of: all of them, except in the test that
// leaves one out to see that the search goes wrong without it.
uint32_t partsInUse();
void setPartsInUse(uint32_t parts);

}  // namespace node_key
