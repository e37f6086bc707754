#include "board/position.h"

#include <cstddef>
#include <initializer_list>

#include "board/start_layout.h"

namespace {

// The links copyFrom knows: the squares and jail slots, which it points at the
// copy's own pieces, and the two sets, which it keeps and fills. A member added to
// PieceLinks grows it past this count, as it holds pointers only.
constexpr size_t LINK_COUNT = SQUARE_COUNT + 2 + JAIL_SIZE;
static_assert(sizeof(PieceLinks) == LINK_COUNT * sizeof(ChessPiece*),
              "copyFrom must point every member of PieceLinks at the copy's own pieces");

// Position declares no member of its own. PieceLinks, its last base, ends on a
// pointer with no padding behind it, so a member Position declared would lie past
// it and make Position larger than its bases together.
struct PositionBases : PositionValues, PieceLinks {};
static_assert(sizeof(Position) == sizeof(PositionBases),
              "a member of Position belongs in PositionValues or in PieceLinks");

}  // namespace

Position::~Position() {
    clearGame();
}

// The squares and slots are nulled because they would otherwise point into the freed arrays. With
// the set pointers null too, a second call deletes nothing.
void Position::clearGame() {
    delete[] m_whitePieces;
    m_whitePieces = nullptr;
    delete[] m_blackPieces;
    m_blackPieces = nullptr;
    for (ChessPiece*& square : m_board)
        square = nullptr;
    for (ChessPiece*& slot : m_jail)
        slot = nullptr;
    m_record.clear();
}

void Position::startEmptyGame() {
    clearGame();
    m_whitePieces = new ChessPiece[PIECES_PER_SIDE];
    m_blackPieces = new ChessPiece[PIECES_PER_SIDE];
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        // The piece keeps a pointer into this object, so it must not be used after the position is
        // gone.
        m_whitePieces[i].m_pDimension = &m_dimension;
        m_blackPieces[i].m_pDimension = &m_dimension;
    }
}

void Position::newGame() {
    startEmptyGame();
    m_gamePly = 0;
    for (const bool white : {true, false}) {
        ChessPiece* const set = white ? m_whitePieces : m_blackPieces;
        for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
            const Square square = start_layout::startSquare(white, i);
            set[i].place(start_layout::startKind(square), square);
            m_board[square] = &set[i];
        }
    }
}

int32_t Position::setPly(int32_t n) {
    m_gamePly = n;
    return 1;
}

// A null stream silences the move messages, and it also makes reverseMove report an empty
// destination by status alone instead of failing its check. The stream is not closed here.
int32_t Position::setLogFile(FILE* stream) {
    m_log = stream;
    return 1;
}

bool Position::copyFrom(const Position& from) {
    auto mapped = [&from, this](const ChessPiece* piece, ChessPiece*& copy) {
        const ptrdiff_t white = piece - from.m_whitePieces;
        const ptrdiff_t black = piece - from.m_blackPieces;
        if (piece == nullptr) {
            copy = nullptr;
        } else if (white >= 0 && white < PIECES_PER_SIDE) {
            copy = m_whitePieces + white;
        } else if (black >= 0 && black < PIECES_PER_SIDE) {
            copy = m_blackPieces + black;
        } else {
            return false;
        }
        return true;
    };
    for (Square square = 0; square < SQUARE_COUNT; ++square) {
        if (!mapped(from.m_board[square], m_board[square])) return false;
    }
    for (uint32_t i = 0; i < JAIL_SIZE; ++i) {
        if (!mapped(from.m_jail[i], m_jail[i])) return false;
    }
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        m_whitePieces[i] = from.m_whitePieces[i];
        m_whitePieces[i].m_pDimension = &m_dimension;
        m_blackPieces[i] = from.m_blackPieces[i];
        m_blackPieces[i].m_pDimension = &m_dimension;
    }
    static_cast<PositionValues&>(*this) = from;
    return true;
}
