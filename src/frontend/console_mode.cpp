#include "frontend/console_mode.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "frontend/depth_text.h"
#include "frontend/input_reader.h"
#include "frontend/protocol_limits.h"
#include "frontend/protocol_output.h"
#include "frontend/quit_watch.h"

namespace {

constexpr const char* PROMPT = ">";

bool isQuitLine(const char* line);

void printDepth(const Engine& engine) {
    std::printf("Max Tree Depth set to: %u\n", engine.getMaxDepth());
}

void printPosition(const Engine& engine, int32_t ply) {
    std::printf("move: %d\n", ply);
    engine.printBoard(stdout);
}

// c: the engine moves for the side to move. The game-over flag is not looked at:
// the count advances whether or not a move was found.
void onCompute(ConsoleSession& session, const char*) {
    Engine& engine = session.engine;
    const int32_t ply = engine.position().ply();
    {
        const QuitWatch watch(engine, session.input, isQuitLine, session.quitHeard);
        engine.think();
    }
    if (engine.searcher().wasStopped()) return;
    // Without a move the turn passes all the same.
    if (engine.isGameOver()) engine.position().passTurn();
    printPosition(engine, ply);
}

void onDepth(ConsoleSession& session, const char* depthText) {
    session.engine.setMaxDepth(parseDepthText(depthText));
    printDepth(session.engine);
}

// Coordinates only: the console's pawns always become queens, whatever follows.
constexpr std::size_t CONSOLE_MOVE_LENGTH = 4;

// m: a refused move leaves board and count alone; the engine's own message says why.
void onMove(ConsoleSession& session, const char* moveText) {
    std::printf("move: %d\n", session.engine.position().ply());
    char squares[CONSOLE_MOVE_LENGTH + 1] = {};
    std::strncpy(squares, moveText, CONSOLE_MOVE_LENGTH);
    session.engine.userMove(squares);
    session.engine.printBoard(stdout);
}

void onPrint(ConsoleSession& session, const char*) {
    printPosition(session.engine, session.engine.position().ply());
}

void onQuit(ConsoleSession& session, const char*) {
    session.quit = true;
}

void onRestart(ConsoleSession& session, const char*) {
    session.engine.position().clearGame();
    session.engine.newGame();
    printPosition(session.engine, session.engine.position().ply());
}

struct ConsoleCommand {
    char letter;
    void (*action)(ConsoleSession&, const char* argument);
};

constexpr ConsoleCommand COMMANDS[] = {
    {'c', onCompute}, {'d', onDepth}, {'m', onMove},
    {'p', onPrint},   {'q', onQuit},  {'r', onRestart},
};

// The argument starts at the third character; the second is meant to be a blank.
// A line too short to have one has an empty argument.
const char* argumentOf(const char* line) {
    return line[0] != '\0' && line[1] != '\0' ? line + 2 : "";
}

const ConsoleCommand* commandOf(const char* line) {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
    for (const ConsoleCommand& command : COMMANDS) {
        if (command.letter == letter) return &command;
    }
    return nullptr;
}

bool isQuitLine(const char* line) {
    const ConsoleCommand* command = commandOf(line);
    return command != nullptr && command->action == onQuit;
}

void runCommand(ConsoleSession& session, const char* line) {
    if (const ConsoleCommand* command = commandOf(line)) command->action(session, argumentOf(line));
}

}  // namespace

void showConsoleStartup(const Engine& engine) {
    engine.printBoard(stdout);
    printDepth(engine);
}

LineResult handleConsoleLine(ConsoleSession& session, const char* line) {
    logLineRead(session.engine.log(), CONSOLE_READ_PREFIX, line);
    runCommand(session, line);
    // Only the lower-case q leaves without a prompt.
    if (line[0] != 'q') {
        std::fputs(PROMPT, stdout);
        std::fflush(stdout);
    }
    return session.quit ? LineResult::Quit : LineResult::Continue;
}

void consoleLoop(Engine& engine, InputReader& input) {
    // At the console the engine's diagnostics and thinking are shown.
    engine.setLogFile(stdout);
    char line[LINE_BUFFER_SIZE];
    ConsoleSession session(engine);
    session.input = &input;
    while (input.next(line)) {
        if (handleConsoleLine(session, line) == LineResult::Quit) return;
    }
}
