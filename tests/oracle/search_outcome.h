/*
 * Turns the state a search leaves in an Engine into plain values and compares two such snapshots.
 * outcomeOf reads the position, the searcher and its walk state, passing pieces through pieceIndex
 * and recordOf and lines through lineRecordOf. A snapshot holds copies, so it stays usable after
 * the board searches again or is destroyed. sameOutcome takes the reference's snapshot first and
 * the engine's second, and stops at the first difference it meets.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/engine.h"
#include "search/walk_access.h"

// Everything a search leaves behind that anybody can see: the board and piece
// records, the chosen move's text and line, the counters, the random generator's
// state, the eight best lines, the line arrays and the thinking output. Two searches agree
// when their outcomes are equal field by field.
//
// Pieces are named by their set and index, so outcomes of two different boards can
// be compared. History entries above a piece's m_nMoves are stale by design and are
// not part of the outcome.

namespace oracle {

// A piece pointer as a set index: 0..15 white, 16..31 black, -1 null, -2 a stranger.
inline int32_t pieceIndex(const Engine& board, const ChessPiece* piece) {
    if (piece == nullptr) return -1;
    // A pointer inside a set gives its index by subtraction, which is only defined within one
    // array, so the range check has to come first. With 16 pieces a side, m_blackPieces + 3
    // becomes 16 + 3 = 19.
    if (piece >= board.position().m_whitePieces &&
        piece < board.position().m_whitePieces + PIECES_PER_SIDE) {
        return static_cast<int32_t>(piece - board.position().m_whitePieces);
    }
    if (piece >= board.position().m_blackPieces &&
        piece < board.position().m_blackPieces + PIECES_PER_SIDE) {
        return PIECES_PER_SIDE + static_cast<int32_t>(piece - board.position().m_blackPieces);
    }
    return -2;
}

struct PieceRecord {
    int32_t type, curPos, nMoves;
    bool alive;
    std::vector<int32_t> history;  // square and serial of every entry up to m_nMoves
    bool operator==(const PieceRecord& o) const {
        return type == o.type && curPos == o.curPos && nMoves == o.nMoves && alive == o.alive &&
               history == o.history;
    }
};

struct LineRecord {
    int32_t score;
    uint32_t length;
    std::vector<uint32_t> moves;
    std::vector<int32_t> scores;
    bool operator==(const LineRecord& o) const {
        return score == o.score && length == o.length && moves == o.moves && scores == o.scores;
    }
};

struct SearchOutcome {
    int32_t result = 0;
    std::array<int32_t, SQUARE_COUNT> squares{};
    std::array<int32_t, JAIL_SIZE> jail{};
    std::vector<PieceRecord> pieces;
    int32_t moveSerial = 0;
    uint32_t searchPly = 0;
    bool whiteToMove = false;
    bool gameOver = false;
    MoveCount movesConsidered;
    std::string moveText;
    uint32_t randomState = 0;
    std::vector<LineRecord> lines;
    LineRecord chosenLine{};
    std::array<uint32_t, MAX_LINE> pvMoves{};
    std::array<int32_t, MAX_LINE> pvScores{};
    std::string output;
};

inline PieceRecord recordOf(const ChessPiece& piece) {
    PieceRecord record{piece.m_type, piece.m_curPos, piece.m_nMoves, piece.m_alive, {}};
    // The bound is inclusive because m_nMoves is the index of the last current entry: m_nMoves = 2
    // copies entries 0, 1 and 2, six numbers in all. The MAX_HISTORY check limits what is read,
    // while the record keeps m_nMoves itself uncut, so a larger count still takes part in the
    // comparison.
    for (int32_t k = 0; k <= piece.m_nMoves && k < MAX_HISTORY; ++k) {
        record.history.push_back(piece.m_pos[k]);
        record.history.push_back(piece.m_serial[k]);
    }
    return record;
}

inline LineRecord lineRecordOf(const SearchLine& line) {
    LineRecord record{line.score, line.length, {}, {}};
    // Entries from length onwards are left out, so leftovers there cannot make two lines differ.
    // MAX_LINE only limits the read; the recorded length stays as found.
    for (uint32_t j = 0; j < line.length && j < MAX_LINE; ++j) {
        record.moves.push_back(line.moves[j]);
        record.scores.push_back(line.scores[j]);
    }
    return record;
}

// The return value and the thinking output are not read from the board, so the caller passes them
// in. Take the snapshot before anything else changes the board, since all other fields are read at
// this moment.
inline SearchOutcome outcomeOf(const Engine& board, int32_t result, std::string output) {
    SearchOutcome out;
    out.result = result;
    for (int32_t s = 0; s < SQUARE_COUNT; ++s)
        out.squares[s] = pieceIndex(board, board.position().m_board[s]);
    for (uint32_t j = 0; j < JAIL_SIZE; ++j)
        out.jail[j] = pieceIndex(board, board.position().m_jail[j]);
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i)
        out.pieces.push_back(recordOf(board.position().m_whitePieces[i]));
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i)
        out.pieces.push_back(recordOf(board.position().m_blackPieces[i]));
    out.moveSerial = board.position().m_moveSerial;
    const SearchState& walk = WalkAccess::of(board.searcher());
    out.searchPly = walk.m_searchPly;
    out.whiteToMove = walk.m_whiteToMove;
    out.gameOver = walk.m_gameOver;
    out.movesConsidered = board.searcher().movesConsidered();
    // Copies all MOVE_TEXT_SIZE characters instead of stopping at a terminating zero, so whatever
    // follows the terminator is compared as well.
    out.moveText.assign(walk.m_moveText, MOVE_TEXT_SIZE);
    out.randomState = board.searcher().tieBreakState();
    for (uint32_t i = 0; i < board.searcher().bestLineCount(); ++i)
        out.lines.push_back(lineRecordOf(board.searcher().bestLine(i)));
    out.chosenLine = lineRecordOf(board.searcher().chosenLine());
    // Unlike the best lines, these arrays are copied to their full MAX_LINE, so entries the search
    // never wrote count too. Both boards must therefore start with the same contents here.
    for (uint32_t i = 0; i < MAX_LINE; ++i) {
        out.pvMoves[i] = walk.m_pvMoves[i];
        out.pvScores[i] = walk.m_pvScores[i];
    }
    out.output = std::move(output);
    return out;
}

// Names the first field in which the engine's outcome departs from the reference's.
inline ::testing::AssertionResult sameOutcome(const SearchOutcome& expected,
                                              const SearchOutcome& actual) {
    auto differs = [](const char* field) { return ::testing::AssertionFailure() << field; };
    if (expected.result != actual.result) {
        return differs("result: ")
               << std::hex << expected.result << " expected, got " << actual.result;
    }
    if (expected.movesConsidered != actual.movesConsidered) {
        return differs("m_movesConsidered: ")
               << expected.movesConsidered << " expected, got " << actual.movesConsidered;
    }
    // An extra or missing random draw can show here even when both searches chose the same move.
    if (expected.randomState != actual.randomState) return differs("random state");
    if (expected.gameOver != actual.gameOver) return differs("m_gameOver");
    if (expected.moveText != actual.moveText) return differs("m_moveText");
    for (size_t i = 0; i < expected.lines.size(); ++i) {
        if (i >= actual.lines.size() || !(expected.lines[i] == actual.lines[i])) {
            return differs("best line ") << i;
        }
    }
    if (!(expected.chosenLine == actual.chosenLine)) return differs("chosen line");
    for (uint32_t i = 0; i < MAX_LINE; ++i) {
        if (expected.pvMoves[i] != actual.pvMoves[i]) return differs("m_pvMoves entry ") << i;
        if (expected.pvScores[i] != actual.pvScores[i]) return differs("m_pvScores entry ") << i;
    }
    if (expected.output != actual.output) {
        return differs("thinking output:\n") << expected.output << "expected, got\n"
                                             << actual.output;
    }
    // The position is compared after the search's own results, so a different move choice is
    // reported as such before any board differences that follow from it.
    if (expected.squares != actual.squares) return differs("squares");
    if (expected.jail != actual.jail) return differs("jail");
    for (size_t i = 0; i < expected.pieces.size(); ++i) {
        if (!(expected.pieces[i] == actual.pieces[i])) return differs("piece record ") << i;
    }
    if (expected.moveSerial != actual.moveSerial) return differs("m_moveSerial");
    if (expected.searchPly != actual.searchPly) return differs("m_searchPly");
    if (expected.whiteToMove != actual.whiteToMove) return differs("m_whiteToMove");
    return ::testing::AssertionSuccess();
}

}  // namespace oracle
