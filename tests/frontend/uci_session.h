#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frontend/uci/handler.h"

// The engine as main makes it: the table of the size QUORVEL_HASH asks for.
struct MainEngine : Engine {
    MainEngine() { setHashMib(defaultHashMib()); }
};

// The UCI handler driven line by line in this process on an engine of its own, its
// standard output caught per line. The log stays closed: the black-box tests read
// log.txt.
class UciSessionTest : public ::testing::Test {
  protected:
    void SetUp() override { engine.newGame(); }

    // What the engine wrote for one line.
    std::string send(const std::string& line) {
        ::testing::internal::CaptureStdout();
        m_result = handleUciLine(session, line.c_str());
        return ::testing::internal::GetCapturedStdout();
    }

    // The same, with the figures that depend on the clock replaced by fixed words.
    std::string sendTimed(const std::string& line) {
        std::string text = send(line);
        maskNumberAfter(text, " nps ", "X");
        maskNumberAfter(text, " time ", "T");
        return text;
    }

    LineResult lastResult() const { return m_result; }

    MainEngine engine;
    UciSession session{engine};

  private:
    // Every number right after `word` becomes `mask`.
    static void maskNumberAfter(std::string& text, const std::string& word, const char* mask) {
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + 1)) {
            const std::size_t start = at + word.size();
            std::size_t end = start;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            if (end > start) text.replace(start, end - start, mask);
        }
    }

    LineResult m_result = LineResult::Continue;
};
