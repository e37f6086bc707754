// Setting up positions from FEN and from edit-mode subcommands, and how a position
// is laid onto the board's own model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position_setup.h"
#include "board/status.h"
#include "moves/board_state.h"
#include "robustness/board_consistency.h"
#include "rules/interface_rules.h"
#include "search/engine.h"
#include "search/tree_walk.h"
#include "support/board_builder.h"
#include "support/log_capture.h"

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The pieces of a position as placement text, rank 8 first, so a mismatch reads as
// a board.
std::string placementOf(const setup::Description& position) {
    std::string text;
    for (int32_t rank = BOARD_EDGE - 1; rank >= 0; --rank) {
        for (int32_t file = 0; file < BOARD_EDGE; ++file)
            text += PIECE_CATALOGUE[position.squares[squareAt(rank, file)]].symbol;
        if (rank > 0) text += '/';
    }
    return text;
}

std::string castlingOf(const setup::Description& position) {
    std::string text;
    for (int i = 0; i < setup::CASTLING_RIGHT_COUNT; ++i) {
        if (position.castling[i]) text += "KQkq"[i];
    }
    return text.empty() ? "-" : text;
}

// The state of a board as its records describe it: which slot holds which piece
// where, with what history, and the move serial. Boards differ in their records'
// addresses, so the squares and the jail, which point at them, are left out; on a
// consistent board they follow from the records.
BoardState layoutOf(const Position& board) {
    BoardState state = stateOf(board);
    state.squares.fill(nullptr);
    state.jail.fill(nullptr);
    return state;
}

setup::Description fenPosition(const char* fen) {
    setup::Description position;
    EXPECT_EQ(setup::parseFen(fen, position), nullptr) << fen;
    return position;
}

// The refusal of a FEN, whether its text or its position is at fault.
std::string refusalOf(const char* fen, Position& board) {
    const setup::Refusal refusal = setup::loadFen(fen, board);
    return refusal == nullptr ? "" : refusal;
}

class PositionSetupTest : public ::testing::Test {
  protected:
    Engine engine;
    Position& board = engine.position();
    LogCapture log{board};

    void setUpFen(const char* fen) { ASSERT_EQ(setup::loadFen(fen, board), nullptr) << fen; }
    ChessPiece* at(const char* square) const { return board.m_board[squareNamed(square)]; }
};

struct AcceptedFen {
    const char* fen;
    const char* placement;
    bool whiteToMove;
    const char* castling;
    const char* enPassant;  // "-" for none
};

const AcceptedFen ACCEPTED_FENS[] = {
    {START_FEN, "rnbqkbnr/pppppppp/......../......../......../......../PPPPPPPP/RNBQKBNR", true,
     "KQkq", "-"},
    // The counters may be missing; blanks around the fields and a newline are fine.
    {"  4k3/8/8/8/8/8/8/4K3  b  -  -  \n",
     "....k.../......../......../......../......../......../"
     "......../....K...",
     false, "-", "-"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 12",
     "....k.../......../......../......../......../......../"
     "......../....K...",
     true, "-", "-"},
    // Rights in any order; the en passant square after a double step.
    {"r3k2r/8/8/8/3pP3/8/8/R3K2R b qK e3 0 1",
     "r...k..r/......../......../......../...pP.../"
     "......../......../R...K..R",
     false, "Kq", "e3"},
    {"7k/8/8/3pP3/8/8/8/K7 w - d6 5 40",
     ".......k/......../......../...pP.../......../"
     "......../......../K.......",
     true, "-", "d6"},
    // The side to move may be in check; a blocked line is no check.
    {"4k3/4Q3/8/8/8/8/8/4K3 b - - 0 1",
     "....k.../....Q.../......../......../......../......../"
     "......../....K...",
     false, "-", "-"},
    {"4k3/4p3/8/8/8/8/4Q3/4K3 w - - 0 1",
     "....k.../....p.../......../......../......../......../"
     "....Q.../....K...",
     true, "-", "-"},
};

TEST_F(PositionSetupTest, FenFieldsAreRead) {
    for (const AcceptedFen& c : ACCEPTED_FENS) {
        SCOPED_TRACE(c.fen);
        setup::Description position;
        ASSERT_EQ(setup::parseFen(c.fen, position), nullptr);
        EXPECT_EQ(placementOf(position), c.placement);
        EXPECT_EQ(position.whiteToMove, c.whiteToMove);
        EXPECT_EQ(castlingOf(position), c.castling);
        const Square ep = std::string(c.enPassant) == "-" ? NO_SQUARE : squareNamed(c.enPassant);
        EXPECT_EQ(position.enPassant, ep);
        EXPECT_EQ(setup::applyPosition(position, board), nullptr);
    }
}

struct RefusedFen {
    const char* fen;
    const char* reason;
};

const RefusedFen REFUSED_FENS[] = {
    {"", "the FEN has fewer than four fields"},
    {"\n", "the FEN has fewer than four fields"},
    {"4k3/8/8/8/8/8/8/4K3 w -", "the FEN has fewer than four fields"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", "text follows the FEN"},
    {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "a move counter is not a number"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 -1", "a move counter is not a number"},
    {"4k3/8/8/8/8/8/8/4X3 w - - 0 1", "an unknown piece letter in the placement"},
    {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", "a rank of the placement does not hold 8 squares"},
    {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", "a rank of the placement does not hold 8 squares"},
    {"4k3/8/8/8/8/8/8/4K3p w - - 0 1", "a rank of the placement does not hold 8 squares"},
    {"4k3/8/8/8/8/8/4K3 w - - 0 1", "the placement has fewer than 8 ranks"},
    {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "the placement has more than 8 ranks"},
    {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "the side to move is neither w nor b"},
    {"4k3/8/8/8/8/8/8/4K3 wb - - 0 1", "the side to move is neither w nor b"},
    {"4k3/8/8/8/8/8/8/4K3 w KK - 0 1", "the castling rights are not a set of K, Q, k and q, or -"},
    {"4k3/8/8/8/8/8/8/4K3 w KA - 0 1", "the castling rights are not a set of K, Q, k and q, or -"},
    {"4k3/8/8/8/8/8/8/4K3 w -K - 0 1", "the castling rights are not a set of K, Q, k and q, or -"},
    {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "the en passant square is neither a square nor -"},
    {"4k3/8/8/8/8/8/8/4K3 w - e 0 1", "the en passant square is neither a square nor -"},
    {"4k3/8/8/8/8/8/8/4K3 w - e3e4 0 1", "the en passant square is neither a square nor -"},
    // What the model cannot hold.
    {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "a side has more than one king"},
    {"8/8/8/8/8/8/8/4K3 w - - 0 1", "a side has no king"},
    {"4k3/8/8/8/8/8/8/8 b - - 0 1", "a side has no king"},
    {"4k3/8/8/8/8/QQQQQQQQ/PPPPPPPP/RNBQKBNR w - - 0 1", "more than 16 pieces of one side"},
    {"4k3/8/8/8/8/N7/PPPPPPPP/1N2K1N1 w - - 0 1",
     "more pieces of a kind than the pawn slots leave room for"},
    {"4k3/8/8/8/8/Q7/QQQQQQQQ/QQQQKQQQ w - - 0 1", "more than 16 pieces of one side"},
    {"4k3/8/8/8/8/8/QQ1PPPPP/QQQQKQQQ w - - 0 1",
     "more pieces of a kind than the pawn slots leave room for"},
    {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn on the first or last rank"},
    {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn on the first or last rank"},
    // The side not to move in check: its king could be taken, by any kind of piece.
    {"4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", "the side not to move is in check"},
    {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", "the side not to move is in check"},
    {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "the side not to move is in check"},
    {"4k3/8/8/8/8/3n4/8/4K3 b - - 0 1", "the side not to move is in check"},
    {"4k3/8/8/b7/8/8/8/4K3 b - - 0 1", "the side not to move is in check"},
    {"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", "the side not to move is in check"},
    {"8/8/8/8/8/8/3k4/4K3 w - - 0 1", "the side not to move is in check"},
    // The en passant square must name the pawn that has just double-stepped.
    {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1",
     "the en passant square names no pawn that has just double-stepped"},
    {"4k3/8/8/4p3/8/8/8/4K3 w - e3 0 1",
     "the en passant square names no pawn that has just double-stepped"},
    {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1",
     "the en passant square names no pawn that has just double-stepped"},
    {"4k3/4r3/8/4p3/8/8/8/4K3 w - e6 0 1",
     "the en passant square names no pawn that has just double-stepped"},
};

// A refusal says why, and the board stays exactly as it was, a game in progress
// included.
TEST_F(PositionSetupTest, RefusedFensLeaveTheBoardAlone) {
    board.newGame();
    ASSERT_EQ(board.userMove("e2e4"), MOVE_OK);
    const BoardState before = stateOf(board);
    for (const RefusedFen& c : REFUSED_FENS) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(refusalOf(c.fen, board), c.reason);
        EXPECT_TRUE(sameState(before, stateOf(board)));
        EXPECT_EQ(board.recordedMoves(), 1);
    }
}

// The start position by FEN is exactly what newGame lays out, and the position after
// 1.e4 exactly what the game reaches: slots, histories and serials.
TEST_F(PositionSetupTest, GamePositionsMatchTheGameExactly) {
    Engine gameEngine;
    Position& game = gameEngine.position();
    game.newGame();
    setUpFen(START_FEN);
    EXPECT_TRUE(sameState(layoutOf(game), layoutOf(board)));
    EXPECT_EQ(board.m_gamePly % 2, 0);

    ASSERT_EQ(game.userMove("e2e4"), MOVE_OK);
    setUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_TRUE(sameState(layoutOf(game), layoutOf(board)));
    EXPECT_EQ(board.m_gamePly % 2, 1);

    // The search then sees the same position, so it plays the same move.
    game.setPly(1);
    board.setPly(1);
    LogCapture gameLog{game};
    gameEngine.searcher().thinkSeeded(7);
    engine.searcher().thinkSeeded(7);
    EXPECT_STREQ(gameEngine.getMoveText(), engine.getMoveText());
}

// A king or rook with a castling right is unmoved, one without it moved, so the
// generator offers exactly the castlings the rights give.
TEST_F(PositionSetupTest, CastlingRightsDecideWhatTheKingsOffer) {
    const struct {
        const char* rights;
        const char* white;
        const char* black;
    } cases[] = {
        {"KQkq", "d1 f1 d2 e2 f2 g1+castle c1+castle", "d7 e7 f7 d8 f8 g8+castle c8+castle"},
        {"Kq", "d1 f1 d2 e2 f2 g1+castle", "d7 e7 f7 d8 f8 c8+castle"},
        {"Qk", "d1 f1 d2 e2 f2 c1+castle", "d7 e7 f7 d8 f8 g8+castle"},
        {"-", "d1 f1 d2 e2 f2", "d7 e7 f7 d8 f8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        const std::string fen = std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.rights + " - 0 1";
        setUpFen(fen.c_str());
        EXPECT_EQ(destinationsOf(board, "e1"), c.white);
        EXPECT_EQ(destinationsOf(board, "e8"), c.black);
    }
}

// A right whose king or rook is not at home cannot be used; it is dropped, and the
// pieces that are away count as moved.
TEST_F(PositionSetupTest, RightsWithoutTheirPiecesAreDropped) {
    setUpFen("r3k3/8/8/8/8/8/8/1R2K2R w KQkq - 0 1");
    EXPECT_EQ(destinationsOf(board, "e1"), "d1 f1 d2 e2 f2 g1+castle");
    EXPECT_EQ(destinationsOf(board, "e8"), "d7 e7 f7 d8 f8 c8+castle");
    EXPECT_EQ(at("b1")->m_nMoves, 1);
    setUpFen("r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1");
    EXPECT_EQ(destinationsOf(board, "d1"), "c1 e1 c2 d2 e2");
}

// The en passant square names the pawn whose double step was the latest move: the
// capture is offered, and the root accepts it. Without the square, the same pawns
// give no en passant at all.
TEST_F(PositionSetupTest, EnPassantOnlyWhereTheSquareSaysSo) {
    setUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(destinationsOf(board, "e5"), "e6 d6+ep");
    EXPECT_FALSE(breaksInterfaceRules(
        board, makeMoveWord(squareNamed("e5"), squareNamed("d6") | ENTRY_EN_PASSANT)));
    EXPECT_EQ(at("d5")->m_pos[0], squareNamed("d7"));
    EXPECT_EQ(at("d5")->m_serial[1], board.m_moveSerial);

    setUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(destinationsOf(board, "e5"), "e6");

    setUpFen("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
    EXPECT_EQ(destinationsOf(board, "e4"), "e3 d3+ep");

    // A pawn that double-steps from the set-up position may be taken at once.
    setUpFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    ASSERT_EQ(board.userMove("d7d5"), MOVE_OK);
    EXPECT_EQ(destinationsOf(board, "e5"), "e6 d6+ep");
}

// Pieces take the slots newGame gives their kind, those on a start square that very
// slot; pieces beyond their kind's slots take pawn slots, and a piece is unmoved only
// on its slot's start square.
TEST_F(PositionSetupTest, PiecesTakeTheSlotsOfTheirKind) {
    setUpFen("4k3/8/8/8/1Q6/4P3/Q2P4/QN1QKB1R w K - 0 1");
    const ChessPiece* white = board.m_whitePieces;
    const struct {
        int32_t slot;
        int32_t id;
        const char* square;
        int32_t nMoves;
    } expected[] = {
        {1, piece_id::WHITE_KNIGHT, "b1", 0}, {3, piece_id::WHITE_QUEEN, "d1", 0},
        {4, piece_id::WHITE_KING, "e1", 0},   {5, piece_id::WHITE_BISHOP, "f1", 0},
        {7, piece_id::WHITE_ROOK, "h1", 0},   {11, piece_id::WHITE_PAWN, "d2", 0},
        {12, piece_id::WHITE_PAWN, "e3", 1},  {8, piece_id::WHITE_QUEEN, "a1", 1},
        {9, piece_id::WHITE_QUEEN, "a2", 1},  {10, piece_id::WHITE_QUEEN, "b4", 1},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.square);
        const ChessPiece& piece = white[e.slot];
        EXPECT_EQ(at(e.square), &piece);
        EXPECT_EQ(piece.m_type, e.id);
        EXPECT_EQ(piece.m_nMoves, e.nMoves);
        EXPECT_TRUE(piece.m_alive);
    }
    // The records nobody took stay off the board, as a never placed record does.
    for (const int32_t slot : {0, 2, 6, 13, 14, 15}) {
        EXPECT_EQ(white[slot].m_curPos, NO_SQUARE) << slot;
        EXPECT_FALSE(white[slot].m_alive) << slot;
    }
    // The one bishop goes to the slot of its square colour.
    setUpFen("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
    EXPECT_EQ(at("c1"), &board.m_whitePieces[2]);
    setUpFen("4k3/8/8/8/8/3B4/8/4K3 w - - 0 1");
    EXPECT_EQ(at("d3"), &board.m_whitePieces[5]);
    // Black's set runs from h8: its king's slot is 3, its first pawn slot starts on h7.
    setUpFen("3qk3/8/8/8/8/8/8/q3K3 w - - 0 1");
    EXPECT_EQ(at("e8"), &board.m_blackPieces[3]);
    EXPECT_EQ(at("d8"), &board.m_blackPieces[4]);
    EXPECT_EQ(at("a1"), &board.m_blackPieces[8]);
    EXPECT_EQ(at("d8")->m_nMoves, 0);
    EXPECT_EQ(at("a1")->m_nMoves, 1);
}

// Every accepted position is one the model holds as a game would, and one the fast
// search takes.
TEST_F(PositionSetupTest, SetUpBoardsAreConsistentAndSearchedAtFullSpeed) {
    const char* fens[] = {
        START_FEN,
        "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1",
        "4k3/8/8/8/1Q6/4P3/Q2P4/QN1QKB1R w K - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - - 0 1",
        "8/2k5/8/8/8/8/5K2/8 w - - 0 1",
        "qqqqkqqq/8/8/8/8/8/8/QQQQKQQQ w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setUpFen(fen);
        EXPECT_EQ(consistency::checkBoard(board), "");
        EXPECT_TRUE(TreeWalk::suits(engine.searcher()));
        EXPECT_EQ(board.recordedMoves(), 0);
        EXPECT_FALSE(board.takeBack());
    }
}

struct EditCase {
    const char* name;
    bool fromNewGame;  // otherwise from an empty board
    std::vector<const char*> lines;
    const char* fen;  // what the result must equal, castling rights included
};

const EditCase EDIT_CASES[] = {
    {"kings and rooks at home may castle",
     false,
     {"Ke1\n", "Ra1\n", "Rh1\n", "c\n", "Ke8\n", "Ra8\n", "Rh8\n", ".\n"},
     "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    {"rooks away from home may not",
     false,
     {"Ke1", "Rb1", "Rh1", "c", "Ke8", "Ra8", "Rg8", "."},
     "r3k1r1/8/8/8/8/8/8/1R2K2R w Kq - 0 1"},
    {"a king away from home may not",
     false,
     {"Kd1", "Ra1", "Rh1", "c", "Ke7", "Rh8", "."},
     "7r/4k3/8/8/8/8/8/R2K3R w - - 0 1"},
    {"the colour switches back and forth",
     false,
     {"Ke1", "c", "Ke8", "Pd7", "c", "Pd2", "c", "Nb8", "."},
     "1n2k3/3p4/8/8/8/8/3P4/4K3 w - - 0 1"},
    {"from the board as it stands, with a square emptied",
     true,
     {"xe2", "xh1", "c", "xe7", "Qe5", "."},
     "rnbqkbnr/pppp1ppp/8/4q3/8/8/PPPP1PPP/RNBQKBN1 w Qkq - 0 1"},
    {"# clears the board first",
     true,
     {"#", "Kg1", "c", "Kg8", "."},
     "6k1/8/8/8/8/8/8/6K1 w - - 0 1"},
    {"lines that are no subcommand change nothing",
     false,
     {"Ke1", "pa4", "Za4", "P", "Pa9", "Pi4", "Pa4x", "ka8", "x", "xz1", "B_8", "Nj1", "P]1", "Pl8",
      "c", "Ke8", "  .", "."},
     "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"a piece placed twice replaces the first",
     false,
     {"Ke1", "Qd4", "Nd4", "c", "Ke8", "Rd4", " \t", ". \r\n"},
     "4k3/8/8/8/3r4/8/8/4K3 w - - 0 1"},
};

TEST_F(PositionSetupTest, EditSequences) {
    for (const EditCase& c : EDIT_CASES) {
        SCOPED_TRACE(c.name);
        if (c.fromNewGame) {
            board.newGame();
        } else {
            board.startEmptyGame();
        }
        setup::EditMode edit(board, true);
        setup::EditMode::Step step = setup::EditMode::Step::CONTINUE;
        for (const char* line : c.lines) {
            ASSERT_NE(step, setup::EditMode::Step::DONE) << "a line after the end";
            step = edit.handle(line);
        }
        ASSERT_EQ(step, setup::EditMode::Step::DONE);
        const setup::Description expected = fenPosition(c.fen);
        EXPECT_EQ(placementOf(edit.position()), placementOf(expected));
        EXPECT_EQ(castlingOf(edit.position()), castlingOf(expected));
        EXPECT_EQ(edit.position().enPassant, NO_SQUARE);
        EXPECT_TRUE(edit.position().whiteToMove);
    }
}

// Subcommands say whether they were taken, and the side to move is never touched.
TEST_F(PositionSetupTest, EditStepsAndSideToMove) {
    board.newGame();
    setup::EditMode edit(board, false);
    EXPECT_EQ(edit.handle("c\n"), setup::EditMode::Step::CONTINUE);
    EXPECT_EQ(edit.handle("Pa4\n"), setup::EditMode::Step::CONTINUE);
    EXPECT_EQ(edit.handle("xa4\n"), setup::EditMode::Step::CONTINUE);
    EXPECT_EQ(edit.handle("#\n"), setup::EditMode::Step::CONTINUE);
    EXPECT_EQ(edit.handle("new\n"), setup::EditMode::Step::UNKNOWN);
    EXPECT_EQ(edit.handle(""), setup::EditMode::Step::UNKNOWN);
    EXPECT_EQ(edit.handle("Ke1"), setup::EditMode::Step::CONTINUE);
    EXPECT_EQ(edit.handle(".\n"), setup::EditMode::Step::DONE);
    EXPECT_FALSE(edit.position().whiteToMove);
    // The edit worked on its own copy: the board is still the start position.
    EXPECT_EQ(board.m_board[squareNamed("a2")]->m_type, piece_id::WHITE_PAWN);
}

// An edited position the model cannot hold is refused like any other.
TEST_F(PositionSetupTest, ImpossibleEditIsRefused) {
    board.newGame();
    const BoardState before = stateOf(board);
    setup::EditMode edit(board, true);
    for (const char* line : {"c", "xe8", "."})
        edit.handle(line);
    EXPECT_STREQ(setup::applyPosition(edit.position(), board), "a side has no king");
    EXPECT_TRUE(sameState(before, stateOf(board)));
    // White to move, its king's knight moved to d6, where it gives check.
    setup::EditMode check(board, true);
    for (const char* line : {"xg1", "Nd6", "."})
        check.handle(line);
    EXPECT_STREQ(setup::applyPosition(check.position(), board), "the side not to move is in check");
    EXPECT_TRUE(sameState(before, stateOf(board)));
}

}  // namespace
