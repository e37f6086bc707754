#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "board/move_text.h"
#include "board/status.h"
#include "moves/board_state.h"
#include "search/engine.h"
#include "support/board_builder.h"
#include "support/log_capture.h"

// A board whose diagnostics are captured, with the king-capture flag every move
// is made with.
class MovesTest : public ::testing::Test {
  protected:
    Engine engine;
    Position& board = engine.position();
    LogCapture log{board};
    bool kingCaptured = false;

    // A move as the front end makes it from text: squares only, no flags.
    static MoveWord typed(const char* text) {
        MoveWord word = 0;
        EXPECT_EQ(parseMoveText(text, word), MOVE_OK) << text;
        return word;
    }

    // A move as the search makes it: the source square plus a generator entry.
    static MoveWord generated(const char* from, int32_t entry) {
        return makeMoveWord(squareNamed(from), entry);
    }

    ChessPiece* at(const char* square) const { return board.m_board[squareNamed(square)]; }

    int32_t make(MoveWord& move) { return board.forwardMove(move, kingCaptured); }
};
