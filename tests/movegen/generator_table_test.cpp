/*
 * Pins the table that maps a piece id to its move generator, then rules that hold across
 * generators: a null list gives 0, an unplaced queen or king has no moves, and a new game offers
 * only pawn and knight moves. Positions are written as short strings, such as Pe2 for a white pawn
 * on e2, which setUpPosition puts on a board.
 */
#include <gtest/gtest.h>

#include <string>

#include "generator_case.h"

namespace {

TEST(MoveGeneratorTable, PicksTheGeneratorByPieceId) {
    // Slot 0 has no generator. The same six follow twice, so both colours share one function per
    // kind: slots 1 and 7 are both the pawn generator.
    const MoveGenerator expected[] = {
        nullptr,
        generatePawnMoves,
        generateKnightMoves,
        generateBishopMoves,
        generateRookMoves,
        generateQueenMoves,
        generateKingMoves,
        generatePawnMoves,
        generateKnightMoves,
        generateBishopMoves,
        generateRookMoves,
        generateQueenMoves,
        generateKingMoves,
    };
    // A wrong size has to end the test here, because the loop below would read past a shorter
    // table.
    ASSERT_EQ(sizeof moveGenerators / sizeof moveGenerators[0], 13u);
    for (int32_t id = 0; id < piece_id::COUNT; ++id) {
        EXPECT_EQ(moveGenerators[id], expected[id]) << PIECE_CATALOGUE[id].name;
    }
}

struct NullListCase {
    MoveGenerator generator;
    const char* setup;
    const char* square;  // a piece with destinations, so a count of 0 means the null list
};

// The second pawn row reaches the en passant branch and the king row reaches castling, so those
// later writes to the list are covered by the null check too.
const NullListCase NULL_LIST_CASES[] = {
    {generatePawnMoves, "Pe2", "e2"},     {generatePawnMoves, "pd4@3 Pe4@5", "d4"},
    {generateKnightMoves, "Nd4", "d4"},   {generateBishopMoves, "bd4", "d4"},
    {generateRookMoves, "Rd4", "d4"},     {generateQueenMoves, "qd4", "d4"},
    {generateKingMoves, "Ke1 Rh1", "e1"},
};

TEST(MoveGenerators, ReturnZeroForANullList) {
    for (const NullListCase& c : NULL_LIST_CASES) {
        SCOPED_TRACE(c.setup);
        Position board;
        ASSERT_TRUE(setUpPosition(board, c.setup));
        const ChessPiece& piece = *board.m_board[squareNamed(c.square)];
        int32_t entries[MAX_DESTINATIONS];
        ASSERT_GT(c.generator(piece, board.m_board, entries), 0);
        EXPECT_EQ(c.generator(piece, board.m_board, nullptr), 0);
    }
}

TEST(MoveGenerators, QueenAndKingOffTheBoardHaveNothing) {
    Position board;
    ASSERT_TRUE(setUpPosition(board, ""));
    for (const int32_t id : {piece_id::WHITE_QUEEN, piece_id::BLACK_QUEEN, piece_id::WHITE_KING,
                             piece_id::BLACK_KING}) {
        // The piece is never put on a square, so m_curPos keeps its initial value. The board is
        // empty, so a result of 0 cannot come from blocked rays.
        ChessPiece piece;
        piece.m_pDimension = &board.m_dimension;
        piece.m_type = id;
        int32_t entries[MAX_DESTINATIONS];
        EXPECT_EQ(moveGenerators[id](piece, board.m_board, entries), 0) << PIECE_CATALOGUE[id].name;
    }
}

struct StartMoves {
    const char* square;
    const char* expected;
};

// In the initial position only pawns and knights can move, twenty moves a side.
const StartMoves START_MOVES[] = {
    {"a2", "a3 a4"}, {"b2", "b3 b4"}, {"c2", "c3 c4"}, {"d2", "d3 d4"}, {"e2", "e3 e4"},
    {"f2", "f3 f4"}, {"g2", "g3 g4"}, {"h2", "h3 h4"}, {"b1", "c3 a3"}, {"g1", "h3 f3"},
    {"a7", "a6 a5"}, {"b7", "b6 b5"}, {"c7", "c6 c5"}, {"d7", "d6 d5"}, {"e7", "e6 e5"},
    {"f7", "f6 f5"}, {"g7", "g6 g5"}, {"h7", "h6 h5"}, {"b8", "a6 c6"}, {"g8", "f6 h6"},
};

// A square missing from the table yields an empty string, which makes the test demand that rooks,
// bishops, queens and kings have no move at the start.
const char* startMovesOf(const std::string& square) {
    for (const StartMoves& moves : START_MOVES) {
        if (square == moves.square) return moves.expected;
    }
    return "";
}

TEST(MoveGenerators, InitialPositionGivesPawnAndKnightMovesOnly) {
    Position board;
    board.newGame();
    for (Square square = 0; square < SQUARE_COUNT; ++square) {
        if (board.m_board[square] == nullptr) continue;
        const std::string name = {static_cast<char>('a' + fileOf(square)),
                                  static_cast<char>('1' + rankOf(square))};
        EXPECT_EQ(destinationsOf(board, name.c_str()), startMovesOf(name)) << name;
    }
}

}  // namespace
