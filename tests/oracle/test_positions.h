#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "search/engine.h"

// The positions the engine's search is held against the reference in: the start,
// openings and middlegames reached by fixed moves, and hand-made boards with
// promotions, castling, en passant chances, mates, a capturable king and pieces
// whose history is (nearly) full, and positions set up from FEN.

namespace oracle {

struct TestPosition {
    const char* name;
    // Played from the initial position when `build` is null.
    const char* moves;
    // Puts a hand-made position on the board; null for played positions.
    void (*build)(Position& board);
    // Half-moves played, whose parity names the side the engine moves for.
    int32_t ply;
    // Set up from this FEN instead, when given (the side to move must match `ply`).
    const char* fen = nullptr;
    // The rule the search values lines by.
    SearchRule rule = SearchRule::LINE_SUM;
};

// Sets the position up on `board`. Returns an empty string, or what went wrong.
std::string setUp(Position& board, const TestPosition& position);

// The same on an engine, whose search then values lines by the position's rule.
inline std::string setUp(Engine& engine, const TestPosition& position) {
    engine.searcher().setRule(position.rule);
    return setUp(engine.position(), position);
}

// The number of half-moves in a move list.
int32_t countMoves(const char* moves);

const std::vector<TestPosition>& testPositions();

// Every test position under the line sum, then every one under the leaf rule, which
// sees mates: the equivalence suites hold both rules to the reference.
const std::vector<TestPosition>& positionsUnderBothRules();

// The board of the full-history positions with the given history lengths for its
// white knight, white bishop and black rook (each ends on the piece's square).
void buildHistoryBoard(Position& board, int32_t knightMoves, int32_t bishopMoves,
                       int32_t rookMoves);

// Failing tests name the position rather than dump its bytes.
inline void PrintTo(const TestPosition& position, std::ostream* out) {
    *out << position.name;
}

}  // namespace oracle
