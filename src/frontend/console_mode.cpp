#include "frontend/console_mode.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/status.h"
#include "frontend/depth_text.h"
#include "frontend/globals.h"
#include "frontend/input_reader.h"
#include "frontend/ply_count.h"
#include "frontend/protocol_limits.h"
#include "frontend/protocol_output.h"
#include "frontend/quit_watch.h"

namespace {

constexpr const char* PROMPT = ">";

bool isQuitLine(const char* line);

void printDepth() {
    std::printf("Max Tree Depth set to: %u\n", g_board.getMaxDepth());
}

void printPosition(int32_t ply) {
    std::printf("move: %d\n", ply);
    g_board.printBoard(stdout);
}

// c: the engine moves for the side to move. The game-over flag is not looked at:
// the count advances whether or not a move was found.
void onCompute(ConsoleSession& session, const char*) {
    g_board.setPly(session.ply);
    {
        const QuitWatch watch(g_board, session.input, isQuitLine, session.quitHeard);
        g_board.think();
    }
    if (g_board.wasStopped()) return;
    printPosition(session.ply);
    session.ply = nextPly(session.ply);
}

void onDepth(ConsoleSession&, const char* depthText) {
    g_board.setMaxDepth(parseDepthText(depthText));
    printDepth();
}

// Coordinates only: the console's pawns always become queens, whatever follows.
constexpr std::size_t CONSOLE_MOVE_LENGTH = 4;

// m: a refused move leaves board and count alone; the engine's own message says why.
void onMove(ConsoleSession& session, const char* moveText) {
    std::printf("move: %d\n", session.ply);
    char squares[CONSOLE_MOVE_LENGTH + 1] = {};
    std::strncpy(squares, moveText, CONSOLE_MOVE_LENGTH);
    if (!isMoveRefused(g_board.userMove(squares))) session.ply = nextPly(session.ply);
    g_board.printBoard(stdout);
}

void onPrint(ConsoleSession& session, const char*) {
    printPosition(session.ply);
}

void onQuit(ConsoleSession& session, const char*) {
    session.quit = true;
}

void onRestart(ConsoleSession& session, const char*) {
    g_board.clearGame();
    g_board.newGame();
    session.ply = 0;
    printPosition(session.ply);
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

void showConsoleStartup() {
    g_board.printBoard(stdout);
    printDepth();
}

LineResult handleConsoleLine(ConsoleSession& session, const char* line) {
    logLineRead(CONSOLE_READ_PREFIX, line);
    runCommand(session, line);
    // Only the lower-case q leaves without a prompt.
    if (line[0] != 'q') {
        std::fputs(PROMPT, stdout);
        std::fflush(stdout);
    }
    return session.quit ? LineResult::Quit : LineResult::Continue;
}

void consoleLoop(InputReader& input) {
    char line[LINE_BUFFER_SIZE];
    ConsoleSession session;
    session.input = &input;
    while (input.next(line)) {
        if (handleConsoleLine(session, line) == LineResult::Quit) return;
    }
}
