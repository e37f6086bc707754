#pragma once

#include <cstdint>
#include <string>

#include "search/engine.h"
#include "support/board_builder.h"

// Whole-board checks for long games and fuzzed input: the squares, the jail and the
// piece records must tell the same story after every move the engine accepts.
//
// Each check returns the first fault it finds as text, or an empty string, so a
// test can print it and a fuzzer can stop on it.

namespace consistency {

inline std::string describePiece(const ChessPiece& piece) {
    return std::string(PIECE_CATALOGUE[isPieceId(piece.m_type) ? piece.m_type : 0].name) + " (id " +
           std::to_string(piece.m_type) + ", square " + std::to_string(piece.m_curPos) + ", " +
           std::to_string(piece.m_nMoves) + " moves)";
}

inline bool belongsToBoard(const Position& board, const ChessPiece* piece) {
    return (piece >= board.m_whitePieces && piece < board.m_whitePieces + PIECES_PER_SIDE) ||
           (piece >= board.m_blackPieces && piece < board.m_blackPieces + PIECES_PER_SIDE);
}

// How often each record of the board appears on the squares and in the jail, counted
// in one pass over both. Index i < 16 is the white record i, the others black.
struct Appearances {
    int32_t onSquares[2 * PIECES_PER_SIDE] = {};
    int32_t inJail[2 * PIECES_PER_SIDE] = {};

    explicit Appearances(const Position& board) {
        for (const ChessPiece* piece : board.m_board)
            count(board, piece, onSquares);
        for (const ChessPiece* piece : board.m_jail)
            count(board, piece, inJail);
    }

    static void count(const Position& board, const ChessPiece* piece, int32_t* counts) {
        if (piece == nullptr || !belongsToBoard(board, piece)) return;
        const bool white =
            piece >= board.m_whitePieces && piece < board.m_whitePieces + PIECES_PER_SIDE;
        ++counts[white ? piece - board.m_whitePieces
                       : PIECES_PER_SIDE + (piece - board.m_blackPieces)];
    }
};

// The history: within its capacity, ending on the current square, its serials
// rising with every move and none newer than the board's latest move.
inline std::string checkHistory(const Position& board, const ChessPiece& piece) {
    if (piece.m_nMoves < 0 || piece.m_nMoves > MAX_HISTORY - 1) {
        return "history count out of its capacity: " + describePiece(piece);
    }
    if (piece.m_pos[piece.m_nMoves] != piece.m_curPos) {
        return "history does not end on the current square: " + describePiece(piece);
    }
    for (int32_t k = 1; k <= piece.m_nMoves; ++k) {
        if (piece.m_serial[k] <= piece.m_serial[k - 1] || piece.m_serial[k] > board.m_moveSerial) {
            return "history serials out of order at entry " + std::to_string(k) + ": " +
                   describePiece(piece);
        }
    }
    return {};
}

// A pawn never stands on its own back rank, and never on the far one: it becomes
// a queen there.
inline bool pawnOnForbiddenRank(const ChessPiece& piece) {
    const int32_t rank = rankOf(piece.m_curPos);
    const bool backOrFar = rank == 0 || rank == BOARD_EDGE - 1;
    return backOrFar &&
           (piece.m_type == piece_id::WHITE_PAWN || piece.m_type == piece_id::BLACK_PAWN);
}

// One record of a set: alive on exactly one square, captured in exactly one jail
// slot, or never placed and nowhere.
inline std::string checkPiece(const Position& board, const ChessPiece& piece, int32_t onSquares,
                              int32_t inJail, bool whiteSet) {
    if (piece.m_curPos == NO_SQUARE) {
        if (piece.m_alive || onSquares != 0 || inJail != 0) {
            return "an unplaced record is in play: " + describePiece(piece);
        }
        return {};
    }
    if (!isPieceId(piece.m_type) || isWhiteId(piece.m_type) != whiteSet) {
        return "a piece of the wrong kind or colour in its set: " + describePiece(piece);
    }
    if (piece.m_curPos < 0 || piece.m_curPos >= SQUARE_COUNT) {
        return "a placed piece off the board: " + describePiece(piece);
    }
    if (piece.m_alive) {
        if (onSquares != 1 || board.m_board[piece.m_curPos] != &piece || inJail != 0) {
            return "a live piece is not on exactly its own square: " + describePiece(piece);
        }
        if (pawnOnForbiddenRank(piece)) return "a pawn on a last rank: " + describePiece(piece);
    } else if (inJail != 1 || onSquares != 0) {
        return "a captured piece is not in exactly one jail slot: " + describePiece(piece);
    }
    return checkHistory(board, piece);
}

// Every square and slot holds null or a record of this board; the jail fills from
// slot 0 without gaps, because a capture takes the lowest free slot and captures
// are undone in reverse order.
inline std::string checkSlots(const Position& board) {
    for (int32_t s = 0; s < SQUARE_COUNT; ++s) {
        const ChessPiece* piece = board.m_board[s];
        if (piece != nullptr && !belongsToBoard(board, piece)) {
            return "square " + std::to_string(s) + " holds a stranger";
        }
    }
    bool gapSeen = false;
    for (uint32_t i = 0; i < JAIL_SIZE; ++i) {
        const ChessPiece* piece = board.m_jail[i];
        if (piece == nullptr) {
            gapSeen = true;
        } else if (gapSeen) {
            return "jail slot " + std::to_string(i) + " is filled after an empty one";
        } else if (!belongsToBoard(board, piece)) {
            return "jail slot " + std::to_string(i) + " holds a stranger";
        }
    }
    return {};
}

inline std::string checkBoard(const Position& board) {
    if (board.m_whitePieces == nullptr || board.m_blackPieces == nullptr) return "no piece sets";
    std::string fault = checkSlots(board);
    const Appearances seen(board);
    for (int32_t i = 0; fault.empty() && i < 2 * PIECES_PER_SIDE; ++i) {
        const bool white = i < PIECES_PER_SIDE;
        const ChessPiece& piece = pieceOfIndex(board, i);
        fault = checkPiece(board, piece, seen.onSquares[i], seen.inJail[i], white);
    }
    return fault;
}

// What a move may change, so that a refused move can be shown to have changed
// nothing at all.
struct Snapshot {
    struct Record {
        int32_t type, curPos, nMoves;
        bool alive;
        bool operator==(const Record& o) const {
            return type == o.type && curPos == o.curPos && nMoves == o.nMoves && alive == o.alive;
        }
    };
    const ChessPiece* squares[SQUARE_COUNT];
    const ChessPiece* jail[JAIL_SIZE];
    Record pieces[2 * PIECES_PER_SIDE];
    int32_t moveSerial;

    explicit Snapshot(const Position& board) : moveSerial(board.m_moveSerial) {
        for (int32_t s = 0; s < SQUARE_COUNT; ++s)
            squares[s] = board.m_board[s];
        for (uint32_t i = 0; i < JAIL_SIZE; ++i)
            jail[i] = board.m_jail[i];
        for (int32_t i = 0; i < 2 * PIECES_PER_SIDE; ++i) {
            const ChessPiece& p = pieceOfIndex(board, i);
            pieces[i] = {p.m_type, p.m_curPos, p.m_nMoves, p.m_alive};
        }
    }

    bool operator==(const Snapshot& o) const {
        for (int32_t s = 0; s < SQUARE_COUNT; ++s) {
            if (squares[s] != o.squares[s]) return false;
        }
        for (uint32_t i = 0; i < JAIL_SIZE; ++i) {
            if (jail[i] != o.jail[i]) return false;
        }
        for (int32_t i = 0; i < 2 * PIECES_PER_SIDE; ++i) {
            if (!(pieces[i] == o.pieces[i])) return false;
        }
        return moveSerial == o.moveSerial;
    }
    bool operator!=(const Snapshot& o) const { return !(*this == o); }
};

}  // namespace consistency
