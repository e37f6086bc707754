/*
 * Reads a position from FEN text into a Description and writes one back as FEN. Reading runs one
 * small parser per field, in the order the fields stand in the text; each fills its own part of
 * the Description and returns null or the refusal's wording, and the first refusal ends the read.
 * These parsers judge the form of the text, and loadFen then hands the result to applyPosition.
 * Writing takes the same path backwards, from describePosition through one writer per field, and
 * shares the castling letters and the catalogue's piece symbols with the reader.
 */
#include "board/position_setup.h"

#include <string>

#include "board/move_text.h"

namespace setup {

namespace {

// Reads the text field by field, never past its end: a newline, a carriage return
// or the terminator.
class FieldReader {
  public:
    explicit FieldReader(const char* text) : m_at(text) {}

    // The next field and its length; false when the text has none left.
    bool next(const char*& field, int& length) {
        while (*m_at == ' ' || *m_at == '\t')
            ++m_at;
        if (atEnd(*m_at)) return false;
        field = m_at;
        // The field is not terminated where it ends, so a parser must go by the length. It holds
        // at least one character, as blanks and the end were ruled out above.
        while (!atEnd(*m_at) && *m_at != ' ' && *m_at != '\t')
            ++m_at;
        length = static_cast<int>(m_at - field);
        return true;
    }

  private:
    static bool atEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }
    // Points into the caller's text, which must outlive the reader and the fields it hands out.
    const char* m_at;
};

// FEN starts with the eighth rank, so rank counts down from 7 while file counts up. In "4k3" the 4
// moves file to 4, the king lands there and moves it to 5, and the 3 brings it to the required 8.
Refusal parsePlacement(const char* field, int length, Description& position) {
    int32_t rank = BOARD_EDGE - 1;
    int32_t file = 0;
    for (int i = 0; i < length; ++i) {
        const char c = field[i];
        if (c == '/') {
            if (file != BOARD_EDGE) return "a rank of the placement does not hold 8 squares";
            if (--rank < 0) return "the placement has more than 8 ranks";
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > BOARD_EDGE) return "a rank of the placement does not hold 8 squares";
        } else {
            const int32_t id = pieceIdOfSymbol(c);
            if (id == piece_id::EMPTY) return "an unknown piece letter in the placement";
            // Tested before the write, so a ninth piece cannot spill out of its rank.
            if (file >= BOARD_EDGE) return "a rank of the placement does not hold 8 squares";
            position.squares[squareAt(rank, file++)] = static_cast<int8_t>(id);
        }
    }
    if (file != BOARD_EDGE) return "a rank of the placement does not hold 8 squares";
    if (rank != 0) return "the placement has fewer than 8 ranks";
    return nullptr;
}

Refusal parseSide(const char* field, int length, Description& position) {
    if (length != 1 || (field[0] != 'w' && field[0] != 'b')) {
        return "the side to move is neither w nor b";
    }
    position.whiteToMove = field[0] == 'w';
    return nullptr;
}

// The letters in the order of CASTLING_ROWS.
constexpr char CASTLING_LETTERS[CASTLING_RIGHT_COUNT + 1] = "KQkq";

Refusal parseCastling(const char* field, int length, Description& position) {
    if (length == 1 && field[0] == '-') return nullptr;
    for (int i = 0; i < length; ++i) {
        int right = 0;
        while (right < CASTLING_RIGHT_COUNT && CASTLING_LETTERS[right] != field[i])
            ++right;
        // A right already set means a repeated letter, so "KK" is refused; any order of the
        // letters passes.
        if (right == CASTLING_RIGHT_COUNT || position.castling[right]) {
            return "the castling rights are not a set of K, Q, k and q, or -";
        }
        position.castling[right] = true;
    }
    return nullptr;
}

Refusal parseEnPassant(const char* field, int length, Description& position) {
    if (length == 1 && field[0] == '-') return nullptr;
    // parseSquareText looks at two characters only, so without the length test "e3x" would pass as
    // e3.
    const Square square = length == 2 ? parseSquareText(field) : NO_SQUARE;
    if (square == NO_SQUARE) return "the en passant square is neither a square nor -";
    position.enPassant = square;
    return nullptr;
}

// The digits are never converted, so a counter of any length passes without overflow, while "-1"
// fails.
bool isCounter(const char* field, int length) {
    for (int i = 0; i < length; ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
    }
    return true;
}

}  // namespace

Refusal parseFen(const char* text, Description& position) {
    // The parsers set only what they find, so leftovers from an earlier use must go first. After a
    // refusal the fields read so far stay filled in.
    position = Description{};
    if (text == nullptr) return "no FEN";
    FieldReader reader(text);
    using FieldParser = Refusal (*)(const char*, int, Description&);
    constexpr FieldParser REQUIRED[] = {parsePlacement, parseSide, parseCastling, parseEnPassant};
    const char* field = nullptr;
    int length = 0;
    for (FieldParser parse : REQUIRED) {
        if (!reader.next(field, length)) return "the FEN has fewer than four fields";
        if (Refusal refusal = parse(field, length, position)) return refusal;
    }
    // The half-move clock and the move number, when given.
    for (int counter = 0; counter < 2 && reader.next(field, length); ++counter) {
        if (!isCounter(field, length)) return "a move counter is not a number";
    }
    // The loop tests its count before it reads, so a seventh field is still unread here and gets
    // refused.
    if (reader.next(field, length)) return "text follows the FEN";
    return nullptr;
}

namespace {

void writePlacement(const Description& position, std::string& fen) {
    for (int32_t rank = BOARD_EDGE - 1; rank >= 0; --rank) {
        int empty = 0;
        for (int32_t file = 0; file < BOARD_EDGE; ++file) {
            const int32_t id = position.squares[squareAt(rank, file)];
            if (id == piece_id::EMPTY) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            // An id no piece has (a position never checked) shows as a question mark.
            fen += isPieceId(id) ? PIECE_CATALOGUE[id].symbol : '?';
        }
        // Writes the run that reaches the h-file; an empty rank becomes 8.
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
}

void writeCastling(const Description& position, std::string& fen) {
    // An unchanged length after the loop shows that no right was written, which FEN marks with a
    // dash.
    const std::size_t before = fen.size();
    for (int right = 0; right < CASTLING_RIGHT_COUNT; ++right) {
        if (position.castling[right]) fen += CASTLING_LETTERS[right];
    }
    if (fen.size() == before) fen += '-';
}

void writeEnPassant(const Description& position, std::string& fen) {
    if (position.enPassant == NO_SQUARE) {
        fen += '-';
        return;
    }
    fen += static_cast<char>('a' + fileOf(position.enPassant));
    fen += static_cast<char>('1' + rankOf(position.enPassant));
}

}  // namespace

// The counters are always 0 and 1: parseFen checks them but stores neither, so a FEN read with "12
// 34" comes back with "0 1".
std::string writeFen(const Description& position) {
    std::string fen;
    writePlacement(position, fen);
    fen += position.whiteToMove ? " w " : " b ";
    writeCastling(position, fen);
    fen += ' ';
    writeEnPassant(position, fen);
    fen += " 0 1";
    return fen;
}

std::string fenOf(const Position& board, bool whiteToMove) {
    return writeFen(describePosition(board, whiteToMove));
}

Refusal loadFen(const char* text, Position& board, Admit admit) {
    // Parsing into a local keeps the board untouched when the text is refused.
    Description position;
    if (Refusal refusal = parseFen(text, position)) return refusal;
    return applyPosition(position, board, admit);
}

}  // namespace setup
