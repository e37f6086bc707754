#pragma once

// What the benchmarks time: thinkSeeded from the initial position, from one of four
// middlegames after 16 or 17 half-moves, reached by fixed moves, or from a position
// set up from a FEN, as a UCI interface sends it.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "board/position_setup.h"
#include "board/status.h"
#include "search/engine.h"
#include "search/transposition_table.h"

struct BenchPosition {
    const char* name;
    const char* moves;          // played from the initial position, or from the FEN
    const char* fen = nullptr;  // a set-up position; null: the initial position
};

constexpr BenchPosition POSITIONS[] = {
    {"start", ""},
    {"spanish", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8"},
    {"italian", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d3 d7d6 e1g1 e8g8 a2a4 a7a6 f1e1 c8g4"},
    {"sicilian", "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 b8d7"},
    {"gambit",
     "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 b8d7 a1c1 c7c6 f1d3 d5c4 d3c4"},
    // Both sides may castle both ways, and pieces stand off their start squares from
    // the first move on.
    {"kiwipete", "", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
};

// An option's value read as a number, kept only from `min` to `max`; a value
// beyond the range of long is clamped by strtol and so refused as well.
inline bool readBenchNumber(const char* text, long min, long max, long& value) {
    value = std::strtol(text, nullptr, 10);
    return value >= min && value <= max;
}

inline const BenchPosition* findPosition(const char* name) {
    for (const BenchPosition& position : POSITIONS) {
        if (std::strcmp(position.name, name) == 0) return &position;
    }
    return nullptr;
}

// Sets up the position and plays its moves. Returns the half-moves played (their
// parity names the side to move), or -1.
inline int32_t setUp(Engine& engine, const BenchPosition& position) {
    Position& board = engine.position();
    int32_t plies = 0;
    if (position.fen != nullptr) {
        if (setup::loadFen(position.fen, board) != nullptr) return -1;
        plies = board.m_gamePly;
    } else {
        board.newGame();
    }
    std::istringstream in(position.moves);
    std::string move;
    while (in >> move) {
        if (board.userMove(move.c_str()) != MOVE_OK) return -1;
        ++plies;
    }
    engine.position().setPly(plies);
    return plies;
}

struct Timing {
    MoveCount movesConsidered;
    double seconds = 0;
    char move[8] = {};
};

// One search on a fresh engine with `threads` threads and an empty table of the size
// QUORVEL_HASH asks for, whose making is not timed, so that no search finds what an
// earlier one stored.
// False when a move of the position was refused.
inline bool timeSearch(const BenchPosition& position, int32_t depth, uint32_t seed,
                       uint32_t threads, Timing& timing) {
    Engine board;
    board.setThreads(threads);
    board.setHashMib(defaultHashMib());
    if (setUp(board, position) < 0) return false;
    board.setMaxDepth(depth);
    const auto start = std::chrono::steady_clock::now();
    board.searcher().thinkSeeded(seed);
    const auto stop = std::chrono::steady_clock::now();
    timing.movesConsidered = board.searcher().movesConsidered();
    timing.seconds = std::chrono::duration<double>(stop - start).count();
    std::snprintf(timing.move, sizeof timing.move, "%s",
                  board.isGameOver() ? "-" : board.getMoveText());
    return true;
}

// The fastest of `repeat` searches.
inline bool timeBestOf(int32_t repeat, const BenchPosition& position, int32_t depth, uint32_t seed,
                       uint32_t threads, Timing& best) {
    for (int32_t run = 0; run < repeat; ++run) {
        Timing timing;
        if (!timeSearch(position, depth, seed, threads, timing)) return false;
        if (run == 0 || timing.seconds < best.seconds) best = timing;
    }
    return true;
}
