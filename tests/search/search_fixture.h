#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "board/status.h"
#include "movegen/side_moves.h"
#include "search/engine.h"
#include "search/walk_access.h"
#include "support/board_builder.h"
#include "support/legal_moves.h"
#include "support/log_capture.h"

namespace search_test {

// One piece of a hand-made position. Pieces count as moved by default, so neither
// castling nor en passant appears unless a placement asks for it.
struct Placement {
    int32_t type;
    std::string square;
    int32_t nMoves = 1;
    int32_t serial = 0;
};

using Placements = std::vector<Placement>;

// Castling both ways for both sides, en passant for White (Black's pawn on d5 has
// just double-stepped), quiet and capturing promotions for both.
inline const Placements SPECIAL_MOVES = {
    {piece_id::WHITE_KING, "e1", 0},    {piece_id::WHITE_ROOK, "a1", 0},
    {piece_id::WHITE_ROOK, "h1", 0},    {piece_id::WHITE_PAWN, "e5", 1, 1},
    {piece_id::WHITE_PAWN, "b7", 1, 1}, {piece_id::BLACK_KING, "e8", 0},
    {piece_id::BLACK_ROOK, "a8", 0},    {piece_id::BLACK_ROOK, "h8", 0},
    {piece_id::BLACK_PAWN, "d5", 1, 2}, {piece_id::BLACK_PAWN, "g2", 1, 1},
};

// Puts exactly the given pieces on the board, each colour's pieces in list order.
inline void setUp(Position& board, const Placements& position) {
    BoardBuilder builder(board);
    for (const Placement& piece : position) {
        builder.put(piece.type, piece.square.c_str(), piece.nMoves, piece.serial);
    }
}

inline void setUp(Engine& engine, const Placements& position) {
    setUp(engine.position(), position);
}

inline char mirroredRank(char rank) {
    return static_cast<char>('1' + '8' - rank);
}

// The same position seen from the other side: colours swapped, ranks turned upside
// down. A search for Black in the mirror must find what a search for White finds.
inline Placements mirrored(const Placements& position) {
    Placements result = position;
    for (Placement& piece : result) {
        piece.type += isWhiteId(piece.type) ? piece_id::BLACK_OFFSET : -piece_id::BLACK_OFFSET;
        piece.square[1] = mirroredRank(piece.square[1]);
    }
    return result;
}

// A move text such as "b7a8q*" with its ranks turned upside down.
inline std::string mirroredMove(std::string text) {
    text[1] = mirroredRank(text[1]);
    text[3] = mirroredRank(text[3]);
    return text;
}

// A game under way: histories deeper than one entry, pieces in the jail.
inline void openingWithCaptures(Position& board) {
    board.newGame();
    for (const char* move : {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a5"}) {
        ASSERT_EQ(board.userMove(move), MOVE_OK) << move;
    }
}

inline void openingWithCaptures(Engine& engine) {
    openingWithCaptures(engine.position());
}

// The side to move at the root follows from the parity of the game ply.
inline void prepare(Engine& board, bool whiteToMove, uint32_t depth) {
    board.position().setPly(whiteToMove ? 0 : 1);
    board.setMaxDepth(static_cast<int32_t>(depth));
}

// Every destination the generators list at every node of a full walk of `plies`
// plies, the side to move alternating from `white`, every accepted move followed.
// An exhaustive search to that depth must report exactly this many moves.
inline int64_t countGenerated(Position& board, uint32_t plies, bool white) {
    if (plies == 0) return 0;
    int64_t total = 0;
    auto countPiece = [&](const ChessPiece& piece, const int32_t* entries, int32_t count) {
        total += count;
        for (int32_t e = 0; e < count; ++e) {
            MoveWord move = makeMoveWord(piece.m_curPos, entries[e]);
            bool kingCaptured = false;
            if (board.forwardMove(move, kingCaptured) < 0) continue;
            total += countGenerated(board, plies - 1, !white);
            board.reverseMove(move);
        }
        return false;
    };
    visitSideMoves(sideOf(board, white), board.m_board, countPiece);
    return total;
}

// A piece as "w3" or "b12" by colour and set index; "." for none.
inline std::string pieceCode(const Position& board, const ChessPiece* piece) {
    if (piece == nullptr) return ".";
    for (const bool white : {true, false}) {
        const ChessPiece* set = sideOf(board, white);
        if (piece >= set && piece < set + PIECES_PER_SIDE) {
            return (white ? "w" : "b") + std::to_string(piece - set);
        }
    }
    return "?";
}

// Everything a search must leave as it found it, as text, so that a failing
// comparison shows where the two states part.
inline std::string describeState(const Engine& engine) {
    const Position& board = engine.position();
    std::string text = "squares:";
    for (const ChessPiece* square : board.m_board)
        text += ' ' + pieceCode(board, square);
    text += "\njail:";
    for (const ChessPiece* slot : board.m_jail)
        text += ' ' + pieceCode(board, slot);
    text += "\nserial " + std::to_string(board.m_moveSerial);
    text += " searchPly " + std::to_string(WalkAccess::of(engine.searcher()).m_searchPly) + '\n';
    for (const bool white : {true, false}) {
        const ChessPiece* set = sideOf(board, white);
        for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
            const ChessPiece& piece = set[i];
            text += pieceCode(board, &piece) + " type " + std::to_string(piece.m_type) + " at " +
                    std::to_string(piece.m_curPos) + (piece.m_alive ? " alive" : " off") +
                    " history";
            for (int32_t k = 0; k <= piece.m_nMoves; ++k) {
                text +=
                    ' ' + std::to_string(piece.m_pos[k]) + '/' + std::to_string(piece.m_serial[k]);
            }
            text += '\n';
        }
    }
    return text;
}

// The moves of a best line as the thinking output shows them, blank-separated.
inline std::string lineMoves(const SearchLine& line) {
    std::string text;
    for (uint32_t i = 0; i < line.length; ++i) {
        if (i > 0) text += ' ';
        text += moveToText(line.moves[i], true).c_str();
    }
    return text;
}

inline std::vector<int32_t> lineScores(const SearchLine& line) {
    return std::vector<int32_t>(line.scores, line.scores + line.length);
}

inline const SearchLine& bestLine(const Engine& board, uint32_t rank) {
    return board.searcher().bestLine(rank);
}

// The number of best lines that hold a root move.
inline uint32_t filledLines(const Engine& board) {
    uint32_t filled = 0;
    for (uint32_t i = 0; i < board.searcher().bestLineCount(); ++i) {
        if (bestLine(board, i).length > 0) ++filled;
    }
    return filled;
}

constexpr const char* EMPTY_RECORD_TEXT = "[-2147483647 ] \n";

}  // namespace search_test
