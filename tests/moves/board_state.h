#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "search/engine.h"
#include "support/board_builder.h"

// Everything a make and its take-back must leave as it found it: the squares, the
// jail, every piece's record up to its current history entry, and the move serial.
// History entries above m_nMoves are stale by design: they are neither copied nor
// compared, which also keeps a snapshot cheap enough to take before every move.
struct PieceState {
    int32_t type;
    int32_t square;
    bool alive;
    int32_t nMoves;
    int32_t pos[MAX_HISTORY];
    int32_t serial[MAX_HISTORY];
};

struct BoardState {
    std::array<const ChessPiece*, SQUARE_COUNT> squares;
    std::array<const ChessPiece*, JAIL_SIZE> jail;
    std::array<PieceState, 2 * PIECES_PER_SIDE> pieces;
    int32_t moveSerial;
};

inline BoardState stateOf(const Position& board) {
    BoardState state;
    for (int32_t s = 0; s < SQUARE_COUNT; ++s)
        state.squares[s] = board.m_board[s];
    for (uint32_t j = 0; j < JAIL_SIZE; ++j)
        state.jail[j] = board.m_jail[j];
    for (int32_t i = 0; i < 2 * PIECES_PER_SIDE; ++i) {
        const ChessPiece& piece = pieceOfIndex(board, i);
        PieceState& p = state.pieces[i];
        p.type = piece.m_type;
        p.square = piece.m_curPos;
        p.alive = piece.m_alive;
        p.nMoves = piece.m_nMoves;
        for (int32_t k = 0; k <= piece.m_nMoves && k < MAX_HISTORY; ++k) {
            p.pos[k] = piece.m_pos[k];
            p.serial[k] = piece.m_serial[k];
        }
    }
    state.moveSerial = board.m_moveSerial;
    return state;
}

inline std::string pieceName(int32_t index) {
    const bool white = index < PIECES_PER_SIDE;
    return std::string(white ? "white" : "black") + " piece " +
           std::to_string(white ? index : index - PIECES_PER_SIDE);
}

inline bool sameHistory(const PieceState& a, const PieceState& b) {
    for (int32_t k = 0; k <= a.nMoves && k < MAX_HISTORY; ++k) {
        if (a.pos[k] != b.pos[k] || a.serial[k] != b.serial[k]) return false;
    }
    return true;
}

// Names the first difference, so a failure says what the engine failed to restore.
inline ::testing::AssertionResult sameState(const BoardState& expected, const BoardState& actual) {
    for (int32_t s = 0; s < SQUARE_COUNT; ++s) {
        if (expected.squares[s] != actual.squares[s]) {
            return ::testing::AssertionFailure() << "square " << s << " holds another piece";
        }
    }
    for (uint32_t j = 0; j < JAIL_SIZE; ++j) {
        if (expected.jail[j] != actual.jail[j]) {
            return ::testing::AssertionFailure() << "jail slot " << j << " holds another piece";
        }
    }
    for (int32_t i = 0; i < 2 * PIECES_PER_SIDE; ++i) {
        const PieceState& e = expected.pieces[i];
        const PieceState& a = actual.pieces[i];
        const char* field = nullptr;
        if (e.type != a.type)
            field = "m_type";
        else if (e.square != a.square)
            field = "m_curPos";
        else if (e.alive != a.alive)
            field = "m_alive";
        else if (e.nMoves != a.nMoves)
            field = "m_nMoves";
        else if (!sameHistory(e, a))
            field = "m_pos or m_serial";
        if (field != nullptr) {
            return ::testing::AssertionFailure() << pieceName(i) << ": " << field << " changed";
        }
    }
    if (expected.moveSerial != actual.moveSerial) {
        return ::testing::AssertionFailure()
               << "m_moveSerial " << expected.moveSerial << " became " << actual.moveSerial;
    }
    return ::testing::AssertionSuccess();
}
