/*
 * Holds both descriptors of a test pipe, so a test can feed a reader text, then end its input, and
 * have both ends closed at scope exit.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/test_pipe.h"

// A pipe the test writes into and the reader reads from.
class InputPipe {
  public:
    InputPipe() {
        int ends[2];
        EXPECT_TRUE(openTestPipe(ends));
        m_readEnd = ends[0];
        m_writeEnd = ends[1];
    }
    ~InputPipe() {
        closeInput();
        closePipeEnd(m_readEnd);
    }
    InputPipe(const InputPipe&) = delete;
    InputPipe& operator=(const InputPipe&) = delete;

    int readEnd() const { return m_readEnd; }
    void write(const std::string& text) {
        ASSERT_EQ(writeToPipe(m_writeEnd, text.data(), text.size()),
                  static_cast<long>(text.size()));
    }
    // May run before the destructor, which calls it again: the -1 keeps that second call from
    // closing the descriptor twice.
    void closeInput() {
        if (m_writeEnd >= 0) closePipeEnd(m_writeEnd);
        m_writeEnd = -1;
    }

  private:
    int m_readEnd = -1;
    int m_writeEnd = -1;
};
