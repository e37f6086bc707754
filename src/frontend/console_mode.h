#pragma once

#include <atomic>
#include <cstdint>

#include "frontend/input_reader.h"
#include "frontend/line_result.h"
#include "search/engine.h"

// The console's state between lines.
struct ConsoleSession {
    explicit ConsoleSession(Engine& playing) : engine(playing) {}
    Engine& engine;
    bool quit = false;
    // The loop's input, watched during searches for q and the end of input; null
    // when the handler is fed line by line.
    InputReader* input = nullptr;
    std::atomic<bool> quitHeard{false};
};

// What the console shows before its first command: the board and the depth in force.
void showConsoleStartup(const Engine& engine);

// Handles one typed line: logs it, carries out its one-letter command (either letter
// case) and prints the prompt, except after a lower-case q. A q line or the end of
// input during the engine's search stops it (see quit_watch.h): no board is shown.
LineResult handleConsoleLine(ConsoleSession& session, const char* line);

// Reads and handles lines until q or the end of input. The engine's diagnostics and
// thinking are shown on standard output.
void consoleLoop(Engine& engine, InputReader& input);
