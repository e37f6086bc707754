#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "frontend/command_line.h"
#include "frontend/console_mode.h"
#include "frontend/hash_size.h"
#include "frontend/protocol_choice.h"
#include "frontend/protocol_limits.h"
#include "frontend/protocol_output.h"
#include "frontend/self_play.h"
#include "platform/standard_streams.h"
#include "search/search_threads.h"

namespace {

constexpr int EXIT_NO_LINE_BUFFERING = 0;
constexpr int EXIT_LOOP_ENDED = 1;
constexpr int EXIT_NO_INPUT_READER = 1;

bool setLineBuffered(FILE* stream) {
    return std::setvbuf(stream, nullptr, _IOLBF, STDIO_BUFFER_SIZE) == 0;
}

// What the system refused at the start is said on standard error and in the log,
// since no protocol has begun to carry it.
void sayAtStart(const Engine& engine, const std::string& note) {
    if (note.empty()) return;
    std::fprintf(stderr, "%s\n", note.c_str());
    FILE* const log = engine.log();
    if (log == nullptr) return;
    std::fprintf(log, "%s\n", note.c_str());
    std::fflush(log);
}

void sizeHashFromEnvironment(Engine& engine) {
    std::string note;
    sizeHashTable(engine, "QUORVEL_HASH", defaultHashMib(), note);
    sayAtStart(engine, note);
}

// The input needs a thread of its own; without one the engine cannot hear a line
// while it thinks, and ends.
std::unique_ptr<InputReader> startInputReader() {
    try {
        return std::make_unique<InputReader>(STANDARD_INPUT_DESCRIPTOR);
    } catch (const std::system_error&) {
        return nullptr;
    }
}

// The system may start fewer search threads than asked for: the engine searches on
// with those, and says so.
void startSearchThreads(Engine& engine) {
    const uint32_t asked = defaultSearchThreads();
    engine.setThreads(asked);
    if (engine.threads() < asked) sayAtStart(engine, threadsRefusedNote(engine.threads(), asked));
}

}  // namespace

int main(int argc, char** argv) {
    prepareStandardStreams();
    printBanner();
    StartupOptions options;
    if (const auto exitCode = readSwitches(argc, argv, options)) return *exitCode;

    // The one engine the program plays with; every session is handed it.
    Engine engine;
    // Opened only now, so help and usage errors leave an earlier log alone.
    engine.openLog(LOG_FILE_NAME);
    if (!setLineBuffered(stdin)) {
        std::fputs("error: couldn't set stdin to line buffered\n", stdout);
        return EXIT_NO_LINE_BUFFERING;
    }
    if (!setLineBuffered(stdout)) {
        std::fputs("error: couldn't set stdout to line buffered\n", stdout);
        return EXIT_NO_LINE_BUFFERING;
    }

    engine.newGame();
    engine.setMaxDepth(options.depth);
    // Started before the search threads, so that they cannot take the last thread
    // the system allows.
    const std::unique_ptr<InputReader> input = startInputReader();
    if (!input) {
        std::fputs("error: couldn't start a thread to read the input\n", stdout);
        engine.closeLog();
        return EXIT_NO_INPUT_READER;
    }
    // The only place the program starts its search threads, once the switches
    // are read: help and usage errors start none.
    startSearchThreads(engine);
    // Sized once, before any search: QUORVEL_HASH in MiB, 0 for none. UCI's Hash
    // option sizes it again.
    sizeHashFromEnvironment(engine);
    if (!options.xboardMode) showConsoleStartup(engine);
    if (options.selfPlay) selfPlayLoop(engine);
    if (options.xboardMode) {
        protocolLoop(engine, *input);
    } else {
        consoleLoop(engine, *input);
    }
    engine.closeLog();
    return EXIT_LOOP_ENDED;
}
