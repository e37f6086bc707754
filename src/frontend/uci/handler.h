#pragma once

#include <cstdint>
#include <string_view>

#include "board/position.h"
#include "frontend/input_reader.h"
#include "frontend/line_result.h"
#include "frontend/uci/options.h"
#include "search/engine.h"

// The UCI handler's state between lines.
struct UciSession {
    explicit UciSession(Engine& playing) : engine(playing) {
        options.startThreads = playing.threads();
        options.startHashMib = playing.hashMib();
    }
    Engine& engine;
    UciOptions options;
    // Where a position command is tried before it reaches the game.
    Position scratch;
    // False after a refused position command, until one is accepted: the board
    // still holds an earlier position, which is not the interface's game, so a go
    // is answered with no move.
    bool hasPosition = true;
    // Heard during a search for isready, stop, ponderhit and quit; without one
    // (in-process callers) a search runs to its limit.
    InputReader* input = nullptr;
};

constexpr const char* UCI_ENGINE_NAME = "Quorvel 0.42";
constexpr const char* UCI_ENGINE_AUTHOR = "the Quorvel developers";

// Handles one whole line (its newline, when it had one, included): logs it, then
// carries out the command it holds. Words before the first known command are
// skipped and a line without one is ignored, as the protocol asks; the same command
// table reads the lines that arrive during a search. A refused command is answered
// with one "info string" line and changes nothing, except that a refused position
// leaves none (see UciSession::hasPosition). A go is never refused as a whole, a
// perft count aside: what it cannot read gets its own "info string" line.
LineResult handleUciLine(UciSession& session, std::string_view line);

// Runs the protocol from the line that chose it until "quit" or the end of input.
void uciLoop(Engine& engine, InputReader& input, const char* firstLine);
