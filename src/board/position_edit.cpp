#include <cstddef>

#include "board/move_text.h"
#include "board/position_setup.h"

namespace setup {

namespace {

constexpr char SWITCH_COLOUR = 'c';
constexpr char CLEAR_BOARD = '#';
constexpr char LEAVE = '.';
constexpr char EMPTY_SQUARE = 'x';
// A piece letter or x, then a square.
constexpr std::size_t SQUARE_COMMAND_LENGTH = 3;

// The length of the line without its newline and trailing blanks.
std::size_t commandLength(const char* line) {
    std::size_t length = 0;
    while (line[length] != '\0' && line[length] != '\n' && line[length] != '\r')
        ++length;
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t'))
        --length;
    return length;
}

}  // namespace

EditMode::EditMode(const Position& board, bool whiteToMove)
    : m_position(positionOf(board, whiteToMove)) {}

EditMode::Step EditMode::handle(const char* line) {
    const std::size_t length = commandLength(line);
    if (length == 1) {
        switch (line[0]) {
            case SWITCH_COLOUR:
                m_whitePieces = !m_whitePieces;
                return Step::CONTINUE;
            case CLEAR_BOARD:
                for (int8_t& square : m_position.squares)
                    square = piece_id::EMPTY;
                return Step::CONTINUE;
            case LEAVE:
                // A king and a rook on their home squares may castle.
                for (int right = 0; right < CASTLING_RIGHT_COUNT; ++right)
                    m_position.castling[right] = castlingPiecesAtHome(m_position, right);
                m_position.enPassant = NO_SQUARE;
                return Step::DONE;
            default:
                return Step::UNKNOWN;
        }
    }
    if (length != SQUARE_COMMAND_LENGTH) return Step::UNKNOWN;
    const Square square = parseSquareText(line + 1);
    if (square == NO_SQUARE) return Step::UNKNOWN;
    if (line[0] == EMPTY_SQUARE) {
        m_position.squares[square] = piece_id::EMPTY;
        return Step::CONTINUE;
    }
    // The letters are White's symbols; the colour comes from `c`.
    const int32_t whiteId = pieceIdOfSymbol(line[0]);
    if (whiteId == piece_id::EMPTY || !isWhiteId(whiteId)) return Step::UNKNOWN;
    m_position.squares[square] =
        static_cast<int8_t>(m_whitePieces ? whiteId : whiteId + piece_id::BLACK_OFFSET);
    return Step::CONTINUE;
}

}  // namespace setup
