#include <cstdio>
#include <string>

#include "frontend/command_line.h"
#include "frontend/console_mode.h"
#include "frontend/globals.h"
#include "frontend/hash_size.h"
#include "frontend/protocol_choice.h"
#include "frontend/protocol_limits.h"
#include "frontend/self_play.h"
#include "platform/standard_streams.h"
#include "search/search_threads.h"

namespace {

constexpr int EXIT_NO_LINE_BUFFERING = 0;
constexpr int EXIT_LOOP_ENDED = 1;

bool setLineBuffered(FILE* stream) {
    return std::setvbuf(stream, nullptr, _IOLBF, STDIO_BUFFER_SIZE) == 0;
}

// A size the system refuses is said on standard error and in the log, since no
// protocol has begun to carry it.
void sizeHashFromEnvironment(Engine& engine) {
    std::string note;
    sizeHashTable(engine, "QUORVEL_HASH", defaultHashMib(), note);
    if (note.empty()) return;
    std::fprintf(stderr, "%s\n", note.c_str());
    if (g_logFile != nullptr) std::fprintf(g_logFile, "%s\n", note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    prepareStandardStreams();
    printBanner();
    StartupOptions options;
    if (const auto exitCode = readSwitches(argc, argv, options)) return *exitCode;

    // Opened only now, so help and usage errors leave an earlier log alone.
    openLog();
    if (!setLineBuffered(stdin)) {
        std::fputs("error: couldn't set stdin to line buffered\n", stdout);
        return EXIT_NO_LINE_BUFFERING;
    }
    if (!setLineBuffered(stdout)) {
        std::fputs("error: couldn't set stdout to line buffered\n", stdout);
        return EXIT_NO_LINE_BUFFERING;
    }

    // The one engine the program plays with; every session is handed it.
    Engine engine;
    engine.newGame();
    engine.setMaxDepth(options.depth);
    // The only place the program starts its search threads, once the switches
    // are read: help and usage errors start none.
    engine.setThreads(defaultSearchThreads());
    // Sized once, before any search: QUORVEL_HASH in MiB, 0 for none. UCI's Hash
    // option sizes it again.
    sizeHashFromEnvironment(engine);
    if (!options.xboardMode) showConsoleStartup(engine);
    if (options.selfPlay) selfPlayLoop(engine);
    InputReader input(STANDARD_INPUT_DESCRIPTOR);
    if (options.xboardMode) {
        protocolLoop(engine, input);
    } else {
        consoleLoop(engine, input);
    }
    closeLog(engine);
    return EXIT_LOOP_ENDED;
}
