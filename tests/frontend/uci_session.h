#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "frontend/globals.h"
#include "frontend/uci_handler.h"

// The UCI handler driven line by line in this process, its standard output caught
// per line. The log stays closed: the black-box tests read log.txt.
class UciSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_logFile = nullptr;
        g_board.setLogFile(nullptr);
        g_board.newGame();
    }

    // What the engine wrote for one line.
    std::string send(const std::string& line) {
        ::testing::internal::CaptureStdout();
        m_result = handleUciLine(session, line.c_str());
        return ::testing::internal::GetCapturedStdout();
    }

    // The same, with the figures that depend on the clock replaced by fixed words.
    std::string sendTimed(const std::string& line) {
        static const std::regex CLOCKED(" nps [0-9]+ time [0-9]+");
        return std::regex_replace(send(line), CLOCKED, " nps X time T");
    }

    LineResult lastResult() const { return m_result; }

    UciSession session;

  private:
    LineResult m_result = LineResult::Continue;
};
