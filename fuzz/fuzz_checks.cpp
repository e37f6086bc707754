/*
 * Reduces a board to values that can be compared: full snapshots for one mark, 64-bit prints for
 * many states. Both prints feed their fields through Print in a fixed order, so equal states give
 * equal prints.
 */
#include "fuzz_checks.h"

consistency::Snapshot markGame(const Position& board) {
    return consistency::Snapshot(board);
}

bool gameUnchanged(const consistency::Snapshot& mark, const Position& board) {
    return consistency::Snapshot(board) == mark;
}

std::string boardFault(const Position& board) {
    return consistency::checkBoard(board);
}

namespace {

// FNV-1a over 32-bit values.
class Print {
  public:
    // Multiplying after each xor makes the order of the values count, so two pieces that swap
    // squares change the print.
    void add(int64_t value) {
        m_hash ^= static_cast<uint64_t>(value);
        m_hash *= 0x100000001b3ull;
    }
    uint64_t value() const { return m_hash; }

  private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

// Pieces are numbered, not hashed by address, so prints of separate boards can be compared. White
// gives 0 upwards, Black PIECES_PER_SIDE upwards, and -1 keeps an empty square apart from White's
// first record.
int32_t indexOf(const Position& board, const ChessPiece* piece) {
    if (piece == nullptr) return -1;
    if (piece >= board.m_whitePieces && piece < board.m_whitePieces + PIECES_PER_SIDE) {
        return static_cast<int32_t>(piece - board.m_whitePieces);
    }
    return PIECES_PER_SIDE + static_cast<int32_t>(piece - board.m_blackPieces);
}

void addPlacement(Print& print, const Position& board) {
    for (const ChessPiece* piece : board.m_board)
        print.add(indexOf(board, piece));
}

}  // namespace

uint64_t gamePrint(const Position& board) {
    Print print;
    addPlacement(print, board);
    for (const ChessPiece* piece : board.m_jail)
        print.add(indexOf(board, piece));
    for (int32_t i = 0; i < 2 * PIECES_PER_SIDE; ++i) {
        const ChessPiece& piece = pieceOfIndex(board, i);
        print.add(piece.m_type);
        print.add(piece.m_curPos);
        print.add(piece.m_nMoves);
        print.add(piece.m_alive ? 1 : 0);
    }
    print.add(board.m_moveSerial);
    return print.value();
}

uint64_t placementPrint(const Position& board) {
    Print print;
    addPlacement(print, board);
    // The type is added because a promoted pawn keeps its record, and with it its index.
    for (int32_t i = 0; i < 2 * PIECES_PER_SIDE; ++i)
        print.add(pieceOfIndex(board, i).m_type);
    return print.value();
}
