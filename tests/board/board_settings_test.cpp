#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <random>
#include <string>

#include "board/status.h"
#include "search/engine.h"
#include "support/memory_stream.h"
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

TEST(SetLogFile, DiagnosticsGoNowhereByDefault) {
    Engine board;
    testing::internal::CaptureStdout();
    EXPECT_EQ(board.userMove("e3e4"), MOVE_ERR_INVALID_SRC);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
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

// The protocol log is the engine's: none until one is opened, and once it is closed
// nothing writes to it, the position's diagnostics included.
class EngineLog : public testing::Test {
  protected:
    void SetUp() override {
        // Of this run alone: other runs of the tests may share the directory.
        m_directory = std::filesystem::temp_directory_path() /
                      ("quorvel-engine-log-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_directory);
    }
    void TearDown() override { std::filesystem::remove_all(m_directory); }
    std::string path(const char* name) const { return (m_directory / name).string(); }

    std::filesystem::path m_directory;
};

TEST_F(EngineLog, NoneUntilOneIsOpened) {
    Engine engine;
    EXPECT_EQ(engine.log(), nullptr);
    EXPECT_TRUE(engine.openLog(path("log.txt").c_str()));
    EXPECT_NE(engine.log(), nullptr);
    // Where no log can be, there is none: the engine runs without.
    EXPECT_FALSE(engine.openLog(m_directory.string().c_str()));
    EXPECT_EQ(engine.log(), nullptr);
}

TEST_F(EngineLog, ClosingTakesTheDiagnosticsOffIt) {
    Engine engine;
    ASSERT_TRUE(engine.openLog(path("log.txt").c_str()));
    engine.setLogFile(engine.log());
    engine.closeLog();
    EXPECT_EQ(engine.log(), nullptr);
    EXPECT_EQ(engine.position().m_log, nullptr);
    // A diagnostic after the close, and a second close, write to no closed stream.
    engine.newGame();
    EXPECT_EQ(engine.userMove("e3e4"), MOVE_ERR_INVALID_SRC);
    engine.closeLog();
}

TEST_F(EngineLog, ClosingLeavesDiagnosticsElsewhereAndAStreamItWasLentOpen) {
    MemoryStream lent;
    MemoryStream diagnostics;
    Engine engine;
    engine.useLog(lent.stream());
    engine.setLogFile(diagnostics.stream());
    engine.closeLog();
    EXPECT_EQ(engine.log(), nullptr);
    EXPECT_EQ(engine.position().m_log, diagnostics.stream());
    EXPECT_GE(std::fputs("still open\n", lent.stream()), 0);
    EXPECT_EQ(lent.text(), "still open\n");
}

}  // namespace
