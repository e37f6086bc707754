#pragma once

#include "frontend/input_reader.h"
#include "search/engine.h"

// Protocol mode speaks xboard or UCI, as the interface's first line that is not
// blank chooses: "uci" selects UCI until "quit" or the end of input; any other
// line goes to the xboard handler, exactly as if UCI did not exist (that handler
// ignores a "uci" line, so no xboard interface can tell). Blank lines before it
// are handled by the xboard handler as always. The engine's diagnostics and thinking
// go to its log.
void protocolLoop(Engine& engine, InputReader& input);

// True for a line that is only blanks: spaces, tabs, carriage returns, newline.
bool isBlankLine(const char* line);

// True for the line "uci", blanks around it allowed.
bool selectsUci(const char* line);
