#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "search/engine.h"
#include "support/board_builder.h"

// A position written as pieces by their diagram symbol and square, each with the
// serials of the moves it has made: "Ke1 Rh1@1,2 pd5@4" is an unmoved White King on
// e1, a White Rook on h1 that has moved twice (serials 1 and 2) and a Black Pawn on
// d5 that has moved once (serial 4). Every listed move ends on the piece's square.

inline bool isSquareName(const std::string& name) {
    return name.size() == 2 && name[0] >= 'a' && name[0] <= 'h' && name[1] >= '1' && name[1] <= '8';
}

// Puts one "Xsq[@s1,s2,...]" token on the board; false when it does not read.
inline bool putToken(BoardBuilder& builder, const std::string& token) {
    if (token.size() < 3) return false;
    const int32_t id = pieceIdOfSymbol(token[0]);
    const std::string square = token.substr(1, 2);
    if (id == piece_id::EMPTY || !isSquareName(square)) return false;
    std::vector<int32_t> serials;
    if (token.size() > 3) {
        if (token[3] != '@') return false;
        std::istringstream list(token.substr(4));
        for (std::string serial; std::getline(list, serial, ',');) {
            if (serial.empty() || serial.find_first_not_of("0123456789") != std::string::npos) {
                return false;
            }
            serials.push_back(std::stoi(serial));
        }
        if (serials.empty()) return false;
    }
    const int32_t nMoves = static_cast<int32_t>(serials.size());
    ChessPiece& piece = builder.put(id, square.c_str(), nMoves, nMoves ? serials.back() : 0);
    for (int32_t k = 1; k <= nMoves; ++k)
        piece.m_serial[k] = serials[k - 1];
    return true;
}

// Sets up `board` with exactly the pieces of `setup`; false on a token that does not read.
inline bool setUpPosition(Position& board, const char* setup) {
    BoardBuilder builder(board);
    std::istringstream tokens(setup);
    for (std::string token; tokens >> token;) {
        if (!putToken(builder, token)) {
            ADD_FAILURE() << "setup token does not read: " << token;
            return false;
        }
    }
    return true;
}

// One generator case: a position, the square of the piece to move, and its
// destinations in generator order as describeEntries writes them.
struct GeneratorCase {
    const char* name;
    const char* setup;
    const char* square;
    const char* expected;
};

inline std::ostream& operator<<(std::ostream& out, const GeneratorCase& c) {
    return out << c.name << " [" << c.setup << "] " << c.square;
}

inline std::string caseName(const testing::TestParamInfo<GeneratorCase>& info) {
    return info.param.name;
}

// The destinations that `generator` lists for the piece of the case.
inline std::string generatedFor(MoveGenerator generator, const GeneratorCase& c) {
    Position board;
    if (!setUpPosition(board, c.setup)) return "(bad setup)";
    const ChessPiece* piece = board.m_board[squareNamed(c.square)];
    if (piece == nullptr) return "(no piece on the square)";
    int32_t entries[MAX_DESTINATIONS];
    const int32_t count = generator(*piece, board.m_board, entries);
    return describeEntries(entries, count);
}
