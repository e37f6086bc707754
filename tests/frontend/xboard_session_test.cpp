// The xboard handler's own state across the mended commands: the half-move count
// that names the side to move, force mode, and the edit sub-state. The black-box
// tests show the bytes; these show the state behind them.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

#include "board/ply_count.h"
#include "frontend/xboard/handler.h"

namespace {

class XboardSessionTest : public ::testing::Test {
  protected:
    Engine engine;
    XboardSession session{engine};

    void SetUp() override {
        engine.setMaxDepth(1);
        engine.newGame();
    }
    void lines(std::initializer_list<const char*> script) {
        for (const char* line : script)
            ASSERT_EQ(handleXboardLine(session, line), LineResult::Continue) << line;
    }
};

// Take-backs count the half-moves back one by one, as far as there are moves: the
// parity, and so the side to move, always matches the board.
TEST_F(XboardSessionTest, TakeBacksCountTheHalfMovesBack) {
    lines({"force\n", "usermove e2e4\n", "usermove e7e5\n", "usermove g1f3\n"});
    EXPECT_EQ(engine.position().ply(), 3);
    lines({"undo\n"});
    EXPECT_EQ(engine.position().ply(), 2);
    lines({"remove\n"});
    EXPECT_EQ(engine.position().ply(), 0);
    EXPECT_EQ(engine.position().recordedMoves(), 0);
    lines({"undo\n", "remove\n"});
    EXPECT_EQ(engine.position().ply(), 0);
    // One move left and a remove: one half-move back, not two.
    lines({"usermove e2e4\n", "remove\n"});
    EXPECT_EQ(engine.position().ply(), 0);
    EXPECT_TRUE(session.forceMode);
}

// Edit mode keeps the count, so the side to move stays; take-backs stop at the
// set-up, and the count with them.
TEST_F(XboardSessionTest, EditKeepsTheSideToMove) {
    lines({"force\n", "a2a3\n", "edit\n"});
    ASSERT_TRUE(session.edit.has_value());
    lines({"#\n", "Ke1\n", "c\n", "Ke8\n", "Rd8\n", ".\n"});
    EXPECT_FALSE(session.edit.has_value());
    EXPECT_EQ(engine.position().ply(), 1);
    lines({"undo\n"});
    EXPECT_EQ(engine.position().ply(), 1);
    lines({"go\n"});
    EXPECT_EQ(engine.position().ply(), 2);
    EXPECT_FALSE(session.forceMode);
    lines({"undo\n", "undo\n"});
    EXPECT_EQ(engine.position().ply(), 1);
}

// A refused set-up ends edit mode too, with the count and the board as before.
TEST_F(XboardSessionTest, RefusedEditEndsEditMode) {
    lines({"force\n", "usermove e2e4\n", "edit\n", "#\n", ".\n"});
    EXPECT_FALSE(session.edit.has_value());
    EXPECT_EQ(engine.position().ply(), 1);
    EXPECT_EQ(engine.position().recordedMoves(), 1);
    lines({"undo\n"});
    EXPECT_EQ(engine.position().ply(), 0);
}

// "go" leaves force mode in every mode; no move left puts the handler back in it.
TEST_F(XboardSessionTest, GoLeavesForceModeUnlessThereIsNoMove) {
    lines({"go\n"});
    EXPECT_FALSE(session.forceMode);
    EXPECT_EQ(engine.position().ply(), 1);
    lines({"force\n", "edit\n", "#\n", "Kh1\n", "c\n", "Kg3\n", "Qg2\n", ".\n", "white\n"});
    engine.setMaxDepth(2);
    lines({"go\n"});
    EXPECT_TRUE(session.forceMode);
    EXPECT_EQ(engine.position().ply(), 2);
}

// Analyze mode makes moves as force mode does and never moves itself; a new game
// keeps it, and after "exit" force mode stays.
TEST_F(XboardSessionTest, AnalyzeModeIsForceModeWithoutMoves) {
    lines({"analyze\n", "usermove e2e4\n", "go\n"});
    EXPECT_TRUE(session.analyzing);
    EXPECT_TRUE(session.forceMode);
    EXPECT_EQ(engine.position().ply(), 1);
    EXPECT_EQ(engine.position().recordedMoves(), 1);
    lines({"new\n"});
    EXPECT_TRUE(session.analyzing);
    EXPECT_TRUE(session.forceMode);
    EXPECT_EQ(engine.position().ply(), 0);
    lines({"exit\n", "usermove e2e4\n"});
    EXPECT_FALSE(session.analyzing);
    EXPECT_TRUE(session.forceMode);
    EXPECT_EQ(engine.position().ply(), 1);
}

// setboard counts from the position's side to move and leaves nothing to take back;
// a refused one keeps count and board, and refuses moves until the next set-up.
TEST_F(XboardSessionTest, SetboardStartsTheCountAfresh) {
    lines({"force\n", "usermove e2e4\n", "setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1\n"});
    EXPECT_EQ(engine.position().ply(), 1);
    EXPECT_EQ(engine.position().recordedMoves(), 0);
    lines({"setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n", "usermove e1d1\n"});
    EXPECT_EQ(engine.position().ply(), 1);
    lines({"setboard 4k3/8/8/8/8/8/8/4KK2 b - - 0 1\n", "usermove e8d8\n"});
    EXPECT_TRUE(session.positionRefused);
    EXPECT_EQ(engine.position().ply(), 1);
    EXPECT_EQ(engine.position().recordedMoves(), 1);
    lines({"new\n", "force\n", "usermove e2e4\n"});
    EXPECT_FALSE(session.positionRefused);
    EXPECT_EQ(engine.position().ply(), 1);
}

TEST_F(XboardSessionTest, QuitEndsEditMode) {
    lines({"edit\n"});
    EXPECT_EQ(handleXboardLine(session, "quit\n"), LineResult::Quit);
}

// The half-move count wraps from the top of its range to 0 and back, keeping the
// parity right both ways.
TEST(PlyCount, PreviousUndoesNext) {
    constexpr int32_t TOP = std::numeric_limits<int32_t>::max();
    for (const int32_t ply : {0, 1, 2, TOP - 1, TOP}) {
        EXPECT_EQ(previousPly(nextPly(ply)), ply) << ply;
        EXPECT_NE(whiteToMoveAt(previousPly(ply)), whiteToMoveAt(ply)) << ply;
    }
    EXPECT_EQ(previousPly(0), TOP);
}

}  // namespace
