// The program as it starts and runs. The input's first line is the command line,
// its words the arguments. With -a, the next byte says how many turns of self-play
// follow; otherwise the rest of the input is standard input to the loop the switches
// choose, read by the input reader as the program reads it, until quit or its end.
// Nothing may crash or hang, and
// - the switches end the start with the usage block and exit code 0 (help) or 1
//   (an error), or start the engine silently;
// - the log opens and closes again in the working directory, run after run;
// - self-play shows each move with the board, every move legal by the full rules,
//   and at the end of a game a true result line and a new game;
// - the loops leave the board consistent.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/console_mode.h"
#include "frontend/input_reader.h"
#include "frontend/protocol_choice.h"
#include "frontend/protocol_output.h"
#include "frontend/self_play.h"
#include "full_rules.h"
#include "fuzz_session.h"

namespace {

constexpr int MAX_ARGUMENTS = 16;
// Self-play searches at the depth asked for, but no deeper than this, within a
// budget that leaves room for a whole game at depth 1.
constexpr int32_t DEEPEST_SELF_PLAY = 2;
constexpr int64_t SELF_PLAY_BUDGET = 1500;
constexpr int64_t LOOP_SEARCH_BUDGET = 500;

std::vector<std::string> argumentsOf(const std::string& line) {
    std::vector<std::string> words{"quorvel"};
    size_t start = 0;
    while (start < line.size() && words.size() < MAX_ARGUMENTS) {
        const size_t end = line.find_first_of(" \n", start);
        const size_t stop = end == std::string::npos ? line.size() : end;
        if (stop > start) words.push_back(line.substr(start, stop - start));
        start = stop + 1;
    }
    return words;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

StartupOptions readSwitchesOf(const std::vector<std::string>& words, bool& ended) {
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    StartupOptions options;
    g_replies.clear();
    const std::optional<int> exitCode =
        readSwitches(static_cast<int>(words.size()), argv.data(), options);
    const std::string output = g_replies.text();
    ended = exitCode.has_value();
    if (ended) {
        fuzzRequire(*exitCode == EXIT_AFTER_HELP || *exitCode == EXIT_USAGE_ERROR,
                    "the switches ended with an unknown exit code");
        fuzzRequire(contains(output, "quorvel [-liadh]"), "the usage block was not shown");
    } else {
        fuzzRequire(output.empty(), "switches that start the engine printed something", output);
    }
    return options;
}

// One turn: the engine's move, or the end of the game with a true result line and
// a new game. False once the game or the budget has ended.
bool selfPlayTurn(Engine& engine, SearchBudget& budget) {
    Position& board = engine.position();
    const bool white = board.whiteToMove();
    const bool rulesApply = full_rules::positionIsLegal(board, white);
    static full_rules::LegalMoves legal;
    full_rules::listLegalMoves(board, white, legal);
    const bool mated = full_rules::kingAttacked(board, white);
    g_replies.clear();
    budget.arm();
    playSelfPlayMove(engine);
    if (!budget.charge()) return false;
    const std::string output = g_replies.text();
    checkBoardAfter(board, "a turn of self-play");
    if (board.ply() == 0 && board.recordedMoves() == 0) {
        fuzzRequire(!rulesApply || legal.count == 0, "self-play ended a game with moves left",
                    output);
        const char* expected = !mated  ? "1/2-1/2 {Stalemate}"
                               : white ? "0-1 {Black mates}"
                                       : "1-0 {White mates}";
        fuzzRequire(!rulesApply || output.compare(0, std::strlen(expected), expected) == 0,
                    "self-play ended a game with a false result line", output);
        return false;
    }
    fuzzRequire(output.compare(0, 6, "move: ") == 0, "a self-play move was not shown", output);
    if (rulesApply) full_rules::checkRecordedEngineMove(board, white, engine.getMoveText());
    return true;
}

// The log goes where a user's run puts it, the working directory: a directory of
// the target's own while it opens, so the fuzzer's own files stay where they are.
int g_ownDirectory = -1;
int g_fuzzerDirectory = -1;

void openLogInOwnDirectory(Engine& engine) {
    if (fchdir(g_ownDirectory) != 0) std::abort();
    engine.openLog(LOG_FILE_NAME);
    if (fchdir(g_fuzzerDirectory) != 0) std::abort();
}

// The rest of the input through a pipe, to the loop that protocol mode or the
// console runs. Every search may consider up to the budget; what the loops reply
// is judged by the line targets.
void runLoop(Engine& engine, const StartupOptions& options, const uint8_t* data, size_t size) {
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    // The pipe holds far more than the longest input, so the write never blocks.
    if (size > 0 && write(ends[1], data, size) != static_cast<ssize_t>(size)) std::abort();
    close(ends[1]);
    {
        InputReader input(ends[0]);
        engine.searcher().setMoveBudget(LOOP_SEARCH_BUDGET);
        if (options.xboardMode) {
            protocolLoop(engine, input);
        } else {
            consoleLoop(engine, input);
        }
        // Read to the end, so the reader's thread is done with the pipe before it
        // closes and its number is given to another.
        InputPiece rest;
        while (input.next(rest)) {
        }
    }
    close(ends[0]);
    checkBoardAfter(engine.position(), "a loop");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpFrontEndStreams();
    char directory[] = "/tmp/quorvel-fuzz-XXXXXX";
    if (mkdtemp(directory) == nullptr) std::abort();
    g_ownDirectory = open(directory, O_RDONLY | O_DIRECTORY);
    g_fuzzerDirectory = open(".", O_RDONLY | O_DIRECTORY);
    if (g_ownDirectory < 0 || g_fuzzerDirectory < 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = splitLines(data, size);
    if (lines.empty()) return 0;
    bool ended = false;
    const StartupOptions options = readSwitchesOf(argumentsOf(lines[0].c_str()), ended);
    if (ended) return 0;
    if (!options.selfPlay) {
        // A perft counts every move it makes, without a budget to stop it, and the
        // end of input does not stop it either: deep ones would be hangs here.
        if (std::string(reinterpret_cast<const char*>(data), size).find("perft") !=
            std::string::npos) {
            return 0;
        }
        Engine engine;
        startFuzzGame(engine);
        engine.useLog(g_fuzzLog);
        engine.setLogFile(engine.log());
        runLoop(engine, options, data + lines[0].size(), size - lines[0].size());
        return 0;
    }

    Engine engine;
    openLogInOwnDirectory(engine);
    fuzzRequire(engine.log() != nullptr, "the log did not open");
    engine.setLogFile(engine.log());
    startFuzzGame(engine);
    // As the program takes it: a depth out of range leaves the one in force.
    engine.setMaxDepth(options.depth);
    if (engine.getMaxDepth() > DEEPEST_SELF_PLAY) engine.setMaxDepth(DEEPEST_SELF_PLAY);
    const int turns = lines.size() > 1 && !lines[1].empty() ? static_cast<uint8_t>(lines[1][0]) : 8;
    SearchBudget budget(engine, SELF_PLAY_BUDGET);
    for (int turn = 0; turn < turns && selfPlayTurn(engine, budget); ++turn) {
    }
    engine.closeLog();
    fuzzRequire(engine.log() == nullptr && engine.position().m_log == nullptr,
                "the log did not close");
    engine.closeLog();
    return 0;
}
