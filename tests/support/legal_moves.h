#pragma once

#include <cstdint>
#include <vector>

#include "board/chessboard.h"
#include "movegen/movegen.h"

// The rules as the tests see them: a generated move is legal when, once it is made,
// no reply captures the mover's king. The engine itself never asks this question;
// its search finds out by letting the reply take the king.

inline ChessPiece* sideOf(const ChessBoard& board, bool white) {
    return white ? board.m_whitePieces : board.m_blackPieces;
}

// Every generated move of one side, as words ready for forwardMove.
inline std::vector<MoveWord> generatedMoves(ChessBoard& board, bool white) {
    std::vector<MoveWord> moves;
    ChessPiece* pieces = sideOf(board, white);
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        const ChessPiece& piece = pieces[i];
        if (!piece.m_alive || !isPieceId(piece.m_type)) continue;
        int32_t entries[MAX_DESTINATIONS];
        const int32_t count = moveGenerators[piece.m_type](piece, board.m_board, entries);
        for (int32_t e = 0; e < count; ++e)
            moves.push_back(makeMoveWord(piece.m_curPos, entries[e]));
    }
    return moves;
}

// True when some generated move of `white` lands on a king.
inline bool canCaptureKing(ChessBoard& board, bool white) {
    for (const MoveWord move : generatedMoves(board, white)) {
        const ChessPiece* target = board.m_board[moveDst(move)];
        if (target != nullptr && isKingId(target->m_type)) return true;
    }
    return false;
}

inline std::vector<MoveWord> legalMoves(ChessBoard& board, bool white) {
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
inline uint64_t perft(ChessBoard& board, int depth, bool white) {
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
