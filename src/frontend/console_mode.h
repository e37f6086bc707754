#pragma once

#include <cstdint>

#include "frontend/input_reader.h"
#include "frontend/line_result.h"

// The console's state between lines.
struct ConsoleSession {
    int32_t ply = 0;  // half-moves played; even: White to move
    bool quit = false;
};

// What the console shows before its first command: the board and the depth in force.
void showConsoleStartup();

// Handles one typed line: logs it, carries out its one-letter command (either letter
// case) and prints the prompt, except after a lower-case q.
LineResult handleConsoleLine(ConsoleSession& session, const char* line);

// Reads and handles lines until q or the end of input. The engine's thinking stays
// on standard output.
void consoleLoop(InputReader& input);
