#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "board/status.h"
#include "search/engine.h"
#include "written_text.h"

namespace {

struct DepthCase {
    int32_t requested;
    uint32_t inForce;  // from the default of 4
};

// The search needs at least one ply and a line of at most 41 moves.
const DepthCase DEPTH_CASES[] = {
    {0, 4}, {1, 1}, {2, 2}, {41, 41}, {42, 4}, {43, 4}, {-1, 4}, {INT32_MIN, 4}, {4, 4},
};

TEST(SetMaxDepth, TakesOneToFortyOneAndIgnoresEverythingElse) {
    for (const DepthCase& c : DEPTH_CASES) {
        SCOPED_TRACE(c.requested);
        Engine board;
        board.setMaxDepth(c.requested);
        EXPECT_EQ(board.getMaxDepth(), c.inForce);
    }
}

TEST(SetMaxDepth, RefusedValueKeepsTheDepthSetBefore) {
    Engine board;
    board.setMaxDepth(41);
    for (const int32_t refused : {0, 42, -1}) {
        board.setMaxDepth(refused);
        EXPECT_EQ(board.getMaxDepth(), 41u) << refused;
    }
    board.setMaxDepth(41);
    EXPECT_EQ(board.getMaxDepth(), 41u);
}

TEST(SetPly, StoresTheHalfMoveCount) {
    Engine board;
    EXPECT_EQ(board.position().setPly(17), 1);
    EXPECT_EQ(board.position().m_gamePly, 17);
    EXPECT_EQ(board.position().setPly(-3), 1);
    EXPECT_EQ(board.position().m_gamePly, -3);
}

// Everything that writes diagnostics: refused moves of each kind, a take-back with
// nothing to take back, an error report and a search with its thinking lines.
void provokeDiagnostics(Engine& board) {
    board.newGame();
    board.setMaxDepth(1);
    EXPECT_EQ(board.userMove("e3e4"), MOVE_ERR_INVALID_SRC);
    EXPECT_EQ(board.userMove("e2e5"), MOVE_ERR_INVALID_DST);
    EXPECT_EQ(board.userMove("a1a2"), MOVE_ERR_INVALID_DST);
    board.position().logMoveError(MOVE_ERR_OUT_OF_BOUNDS);
    EXPECT_EQ(board.searcher().thinkSeeded(1), 1);
}

TEST(SetLogFile, DiagnosticsGoToTheStreamSet) {
    Engine board;
    const std::string text = writtenText([&board](FILE* log) {
        EXPECT_EQ(board.setLogFile(log), 1);
        provokeDiagnostics(board);
    });
    EXPECT_NE(text.find("forwardMove - move error src:20 invalid\n"), std::string::npos) << text;
    EXPECT_NE(text.find("moves considered\n"), std::string::npos) << text;
}

TEST(SetLogFile, DiagnosticsGoToStandardOutputByDefault) {
    Engine board;
    testing::internal::CaptureStdout();
    EXPECT_EQ(board.userMove("e3e4"), MOVE_ERR_INVALID_SRC);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "forwardMove - move error src:20 invalid\n");
}

TEST(SetLogFile, NullSilencesEveryDiagnostic) {
    Engine board;
    EXPECT_EQ(board.setLogFile(nullptr), 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    provokeDiagnostics(board);
    // With no stream a take-back of an empty square (d5: Black has not moved) is
    // reported by status alone.
    MoveWord nothing = makeMoveWord(27, 35);
    EXPECT_EQ(board.position().reverseMove(nothing), MOVE_ERR_INVALID_DST);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
