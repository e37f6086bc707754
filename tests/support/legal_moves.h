#pragma once

#include <cstdint>
#include <vector>

#include "movegen/side_moves.h"
#include "search/engine.h"

// The rules as the tests see them: a generated move is legal when, once it is made,
// no reply captures the mover's king. The engine itself never asks this question;
// its search finds out by letting the reply take the king.

inline ChessPiece* sideOf(const Position& board, bool white) {
    return white ? board.m_whitePieces : board.m_blackPieces;
}

// Calls `visit` with every generated move of one side, as a word ready for
// forwardMove, until it returns true; true when it did. Allocates nothing, so the
// fuzz targets can ask it after every move.
template <typename Visit>
bool anyGeneratedMove(const Position& board, bool white, Visit visit) {
    auto visitPiece = [&visit](const ChessPiece& piece, const int32_t* entries, int32_t count) {
        for (int32_t e = 0; e < count; ++e) {
            if (visit(makeMoveWord(piece.m_curPos, entries[e]))) return true;
        }
        return false;
    };
    return visitSideMoves(sideOf(board, white), board.m_board, visitPiece);
}

// Every generated move of one side, as words ready for forwardMove.
inline std::vector<MoveWord> generatedMoves(const Position& board, bool white) {
    std::vector<MoveWord> moves;
    anyGeneratedMove(board, white, [&](MoveWord move) {
        moves.push_back(move);
        return false;
    });
    return moves;
}

// True when some generated move of `white` lands on a king.
inline bool canCaptureKing(const Position& board, bool white) {
    return anyGeneratedMove(board, white, [&](MoveWord move) {
        const ChessPiece* target = board.m_board[moveDst(move)];
        return target != nullptr && isKingId(target->m_type);
    });
}

inline std::vector<MoveWord> legalMoves(Position& board, bool white) {
    std::vector<MoveWord> legal;
    for (MoveWord move : generatedMoves(board, white)) {
        bool kingCaptured = false;
        if (board.forwardMove(move, kingCaptured) < 0) continue;
        if (!canCaptureKing(board, !white)) legal.push_back(move);
        board.reverseMove(move);
    }
    return legal;
}

// The number of legal move sequences of the given length.
inline uint64_t perft(Position& board, int depth, bool white) {
    if (depth == 0) return 1;
    uint64_t leaves = 0;
    for (MoveWord move : legalMoves(board, white)) {
        if (depth == 1) {
            ++leaves;
            continue;
        }
        bool kingCaptured = false;
        board.forwardMove(move, kingCaptured);
        leaves += perft(board, depth - 1, !white);
        board.reverseMove(move);
    }
    return leaves;
}
