#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/move_word.h"
#include "search/chessboard.h"

// What a "go" asks for. Times are in milliseconds; NO_LIMIT where a word was not given.
struct GoRequest {
    static constexpr int64_t NO_LIMIT = -1;

    uint32_t depth = 0;  // 0: not given
    int64_t moveTime = NO_LIMIT;
    int64_t wtime = NO_LIMIT;
    int64_t btime = NO_LIMIT;
    int64_t winc = 0;
    int64_t binc = 0;
    int64_t movesToGo = 0;  // 0: not given
    int64_t nodes = NO_LIMIT;
    bool infinite = false;
    bool ponder = false;
    uint32_t perft = 0;                 // 0: no perft
    std::vector<MoveWord> searchMoves;  // empty: every root move

    int64_t clock(bool white) const { return white ? wtime : btime; }
    int64_t increment(bool white) const { return white ? winc : binc; }
};

// The text after "go". Every word is checked: an unknown one, a missing or
// out-of-range number, or a searchmoves entry that is no legal move gives false and
// a reason. The board, whose side to move `white` names, is only read.
bool readGoRequest(ChessBoard& board, bool white, std::string_view text, GoRequest& request,
                   std::string& reason);
