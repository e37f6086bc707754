/*
 * Checks that a move leaving the mover's own king attacked is reported as breaking the rules, and
 * that an attack on either king is recognised. For the first, a move given as text is looked up
 * among the moves the generator lists, and the resulting move word is judged on the same board.
 * Those cases run as written and mirrored, so one expected answer serves both colours. The attack
 * cases need just a position and ask about each king in turn.
 */
#include "rules/interface_rules.h"

#include <gtest/gtest.h>

#include "search_fixture.h"

namespace {

using namespace search_test;

// The listed move from the first square to the second, with the generator's castling
// and en passant bits, as the root search hands it to the rule.
MoveWord listedMove(const Position& board, const std::string& text) {
    // The whole text is passed for the source, so for "e1e2" the name is taken from the first two
    // characters, and text + 2 starts at "e2".
    const Square src = squareNamed(text.c_str());
    const Square dst = squareNamed(text.c_str() + 2);
    const ChessPiece* piece = board.m_board[src];
    if (piece == nullptr) return 0;
    int32_t entries[MAX_DESTINATIONS];
    const int32_t count = listPieceMoves(*piece, board.m_board, entries);
    // An index equal to count means no listed entry goes to dst, and the result is then 0. A match
    // is passed on as the whole entry, not as dst, so that its special-move bits reach the move
    // word.
    const int32_t match = findEntryTo(entries, count, dst);
    return match < count ? makeMoveWord(src, entries[match]) : 0;
}

struct RootRuleCase {
    const char* name;
    Placements position;  // White to move; mirrored for Black
    const char* move;
    bool breaks;
};

// Several cases come in pairs that differ in one detail. In the en passant pair, e5d6 takes both
// e5 and d5 off the fifth rank, which opens it from the rook on h5 to the king on a5; without that
// rook the same move is allowed. A side without a king has nothing to leave attacked, so its move
// breaks nothing.
const RootRuleCase ROOT_RULE_CASES[] = {
    {"king steps beside the other king",
     {{piece_id::WHITE_KING, "e1"}, {piece_id::BLACK_KING, "e3"}},
     "e1e2",
     true},
    {"king steps away from the other king",
     {{piece_id::WHITE_KING, "e1"}, {piece_id::BLACK_KING, "e3"}},
     "e1f1",
     false},
    {"pinned rook leaves the line",
     {{piece_id::WHITE_KING, "e1"},
      {piece_id::WHITE_ROOK, "e2"},
      {piece_id::BLACK_ROOK, "e8"},
      {piece_id::BLACK_KING, "h8"}},
     "e2a2",
     true},
    {"pinned rook moves along the line",
     {{piece_id::WHITE_KING, "e1"},
      {piece_id::WHITE_ROOK, "e2"},
      {piece_id::BLACK_ROOK, "e8"},
      {piece_id::BLACK_KING, "h8"}},
     "e2e5",
     false},
    {"pinned rook takes the pinner",
     {{piece_id::WHITE_KING, "e1"},
      {piece_id::WHITE_ROOK, "e2"},
      {piece_id::BLACK_ROOK, "e8"},
      {piece_id::BLACK_KING, "h8"}},
     "e2e8",
     false},
    {"king in check takes the checker",
     {{piece_id::WHITE_KING, "e1"}, {piece_id::BLACK_QUEEN, "e2"}, {piece_id::BLACK_KING, "h8"}},
     "e1e2",
     false},
    {"king in check stays in its reach",
     {{piece_id::WHITE_KING, "e1"}, {piece_id::BLACK_QUEEN, "e2"}, {piece_id::BLACK_KING, "h8"}},
     "e1d1",
     true},
    {"other piece ignores a check",
     {{piece_id::WHITE_KING, "e1"},
      {piece_id::WHITE_KNIGHT, "a1"},
      {piece_id::BLACK_ROOK, "e8"},
      {piece_id::BLACK_KING, "h8"}},
     "a1b3",
     true},
    {"en passant opens the rank to the king",
     {{piece_id::WHITE_KING, "a5"},
      {piece_id::WHITE_PAWN, "e5", 1, 1},
      {piece_id::BLACK_PAWN, "d5", 1, 2},
      {piece_id::BLACK_ROOK, "h5"},
      {piece_id::BLACK_KING, "h8"}},
     "e5d6",
     true},
    {"en passant with the rank closed",
     {{piece_id::WHITE_KING, "a5"},
      {piece_id::WHITE_PAWN, "e5", 1, 1},
      {piece_id::BLACK_PAWN, "d5", 1, 2},
      {piece_id::BLACK_KING, "h8"}},
     "e5d6",
     false},
    {"castling onto an attacked square",
     {{piece_id::WHITE_KING, "e1", 0},
      {piece_id::WHITE_ROOK, "h1", 0},
      {piece_id::BLACK_ROOK, "g8"},
      {piece_id::BLACK_KING, "a8"}},
     "e1g1",
     true},
    {"castling with its squares free of attack",
     {{piece_id::WHITE_KING, "e1", 0},
      {piece_id::WHITE_ROOK, "h1", 0},
      {piece_id::BLACK_ROOK, "a7"},
      {piece_id::BLACK_KING, "a8"}},
     "e1g1",
     false},
    {"side without a king",
     {{piece_id::WHITE_ROOK, "e2"}, {piece_id::BLACK_ROOK, "e8"}, {piece_id::BLACK_KING, "h8"}},
     "e2a2",
     false},
};

TEST(InterfaceRules, MoveThatLeavesTheOwnKingAttackedBreaksThem) {
    for (const RootRuleCase& c : ROOT_RULE_CASES) {
        for (const bool white : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (white ? " (White)" : " (Black)"));
            Engine engine;
            Position& board = engine.position();
            setUp(board, white ? c.position : mirrored(c.position));
            const MoveWord move = listedMove(board, white ? c.move : mirroredMove(c.move));
            // A 0 here means the case itself is wrong, for example a mistyped square. Without this
            // stop, a case expecting false could pass on a move that does not exist.
            ASSERT_NE(move, 0u) << "the generators do not list the move";
            // The state is compared after the call, so a rule that tries the move on the board has
            // to take it back completely.
            const std::string before = describeState(engine);
            EXPECT_EQ(breaksInterfaceRules(board, move), c.breaks);
            EXPECT_EQ(describeState(engine), before);
        }
    }
}

struct AttackedKingCase {
    const char* name;
    Placements position;
    bool whiteAttacked;
    bool blackAttacked;
};

// Each case states the answer for both kings, so a check on one must not be reported for the
// other. The pawn on g7 attacks diagonally forward, f8 and h8, and so reaches the king on h8. In
// the last case White has no king, and the answer is false even with a black queen on the board.
const AttackedKingCase ATTACKED_KING_CASES[] = {
    {"rook gives check",
     {{piece_id::WHITE_KING, "e1"}, {piece_id::BLACK_ROOK, "e8"}, {piece_id::BLACK_KING, "h8"}},
     true,
     false},
    {"check blocked",
     {{piece_id::WHITE_KING, "e1"},
      {piece_id::WHITE_PAWN, "e2"},
      {piece_id::BLACK_ROOK, "e8"},
      {piece_id::BLACK_KING, "h8"}},
     false,
     false},
    {"pawn gives check",
     {{piece_id::WHITE_KING, "e1"}, {piece_id::WHITE_PAWN, "g7"}, {piece_id::BLACK_KING, "h8"}},
     false,
     true},
    {"no king", {{piece_id::BLACK_QUEEN, "e2"}, {piece_id::BLACK_KING, "h8"}}, false, false},
};

TEST(InterfaceRules, TellsWhetherAKingIsAttacked) {
    for (const AttackedKingCase& c : ATTACKED_KING_CASES) {
        SCOPED_TRACE(c.name);
        Position board;
        setUp(board, c.position);
        EXPECT_EQ(isKingAttacked(board, true), c.whiteAttacked);
        EXPECT_EQ(isKingAttacked(board, false), c.blackAttacked);
    }
}

}  // namespace
