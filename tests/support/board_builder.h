#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "search/engine.h"

// A square by its name, "a1" to "h8".
inline Square squareNamed(const char* name) {
    return squareAt(name[1] - '1', name[0] - 'a');
}

// The text of a list of destination entries, such as "e3 e4 d6+ep g1+castle",
// so a failing expectation reads as moves.
inline std::string describeEntries(const int32_t* entries, int32_t count) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        const Square square = entries[i] & ENTRY_SQUARE_MASK;
        if (!text.empty()) text += ' ';
        text += static_cast<char>('a' + fileOf(square));
        text += static_cast<char>('1' + rankOf(square));
        if (entries[i] & ENTRY_EN_PASSANT) text += "+ep";
        if (entries[i] & ENTRY_CASTLING) text += "+castle";
    }
    return text;
}

// Both piece sets under one index: white 0 to 15, then black 16 to 31.
inline ChessPiece& pieceOfIndex(const Position& board, int32_t index) {
    return index < PIECES_PER_SIDE ? board.m_whitePieces[index]
                                   : board.m_blackPieces[index - PIECES_PER_SIDE];
}

// Sets up a Position with only the pieces a test names, on an otherwise empty
// board. Each piece takes the next index of its colour's set; unused records stay
// off the board. A piece given n moves carries a history of n moves that all end on
// its square and all carry the given serial, which is what the en passant and
// castling tests look at.
class BoardBuilder {
  public:
    explicit BoardBuilder(Position& board) : m_target(board) {
        m_target.clearGame();
        m_target.m_whitePieces = new ChessPiece[PIECES_PER_SIDE];
        m_target.m_blackPieces = new ChessPiece[PIECES_PER_SIDE];
        for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
            m_target.m_whitePieces[i].m_pDimension = &m_target.m_dimension;
            m_target.m_blackPieces[i].m_pDimension = &m_target.m_dimension;
        }
    }

    ChessPiece& put(int32_t type, const char* square, int32_t nMoves = 0, int32_t serial = 0) {
        const bool white = isWhiteId(type);
        int32_t& used = white ? m_nWhite : m_nBlack;
        ChessPiece& piece = (white ? m_target.m_whitePieces : m_target.m_blackPieces)[used++];
        const Square at = squareNamed(square);
        piece.place(type, at);
        for (int32_t k = 1; k <= nMoves; ++k) {
            piece.m_pos[k] = at;
            piece.m_serial[k] = serial;
        }
        piece.m_nMoves = nMoves;
        m_target.m_board[at] = &piece;
        if (serial > m_target.m_moveSerial) m_target.m_moveSerial = serial;
        return piece;
    }

  private:
    Position& m_target;
    int32_t m_nWhite = 0;
    int32_t m_nBlack = 0;
};

// Every destination of the piece standing on `square`, as text.
inline std::string destinationsOf(const Position& board, const char* square) {
    const ChessPiece* piece = board.m_board[squareNamed(square)];
    if (piece == nullptr) return "(empty square)";
    int32_t entries[MAX_DESTINATIONS];
    const int32_t count = moveGenerators[piece->m_type](*piece, board.m_board, entries);
    return describeEntries(entries, count);
}
