/*
 * Prints the board as text with the eighth rank at the top and the file letters and frame above
 * and below it; a null stream prints nothing.
 */
#include <cstdio>

#include "board/position.h"

namespace {
constexpr const char* FILE_LETTERS = "   a b c d e f g h\n";
constexpr const char* FRAME = "  #-|-|-|-|-|-|-|-#\n";
}  // namespace

int32_t Position::printBoard(FILE* stream) const {
    if (stream == nullptr) return 1;
    std::fputs(FILE_LETTERS, stream);
    std::fputs(FRAME, stream);
    for (int32_t rank = BOARD_EDGE - 1; rank >= 0; --rank) {
        // "8 |r n b q k b n r| 8": a blank after every symbol but the h-file's.
        char row[] = "0 |. . . . . . . .| 0\n";
        // The array has 23 bytes with its terminator, so the right-hand digit is at index 20, just
        // before the newline.
        row[0] = row[sizeof row - 3] = static_cast<char>('1' + rank);
        for (int32_t file = 0; file < BOARD_EDGE; ++file) {
            const ChessPiece* piece = m_board[squareAt(rank, file)];
            // Symbols start at index 3 and stand two apart, so file 7 lands on index 17.
            row[3 + 2 * file] = PIECE_CATALOGUE[piece ? piece->m_type : piece_id::EMPTY].symbol;
        }
        std::fputs(row, stream);
    }
    std::fputs(FRAME, stream);
    std::fputs(FILE_LETTERS, stream);
    std::fputs("\n", stream);
    return 1;
}
