// The console fed whatever a person might type: every command letter in either case
// with any argument, moves of either side, any byte. Nothing may crash, and
// - the game stays consistent, and only c, m and r may touch it;
// - every command shows what it shows and nothing else, the others only the prompt;
// - the engine's move is legal by the full rules, and it finds none only when the
//   rules leave none.

#include <cctype>
#include <cstring>
#include <string>

#include "board/ply_count.h"
#include "frontend/console_mode.h"
#include "full_rules.h"
#include "fuzz_session.h"

namespace {

constexpr const char* PROMPT = ">";

char commandLetter(const char* line) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
}

// The argument begins with the third character; a shorter line has none.
const char* argumentOf(const char* line) {
    return line[0] != '\0' && line[1] != '\0' ? line + 2 : "";
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The engine's turn: a move legal by the rules, or none when the rules leave none.
void checkComputed(Engine& engine, int32_t plyBefore, int32_t recordedBefore, bool rulesApply) {
    Position& board = engine.position();
    const bool white = whiteToMoveAt(plyBefore);
    if (board.recordedMoves() == recordedBefore) {
        if (rulesApply) {
            full_rules::checkNoMoveClaim(board, white, full_rules::kingAttacked(board, white),
                                         "c found no move");
        }
        return;
    }
    if (rulesApply) full_rules::checkRecordedEngineMove(board, white, engine.getMoveText());
}

// What a command shows before the prompt.
void checkShown(char letter, const std::string& output, int32_t plyBefore, uint32_t depthShown,
                const char* line) {
    const std::string moveLine = "move: " + std::to_string(plyBefore) + "\n";
    const std::string shown = output.substr(0, output.size() - (line[0] == 'q' ? 0 : 1));
    fuzzRequire(line[0] == 'q' || (!output.empty() && output.back() == PROMPT[0]),
                "the prompt did not follow", line);
    switch (letter) {
        case 'c':
            // The thinking comes first on the console, then the position.
            fuzzRequire(shown.find(moveLine) != std::string::npos, "c did not show the position",
                        line);
            return;
        case 'd':
            fuzzRequire(shown == "Max Tree Depth set to: " + std::to_string(depthShown) + "\n",
                        "d showed something else", line);
            return;
        case 'm':
        case 'p':
            fuzzRequire(startsWith(shown, moveLine), "the position was not shown", line);
            return;
        case 'r':
            fuzzRequire(startsWith(shown, "move: 0\n"), "a restart did not show the board", line);
            return;
        default:
            fuzzRequire(shown.empty(), "a line that is no command showed something",
                        line + (" showed " + output));
    }
}

bool handleOneLine(ConsoleSession& session, SearchBudget& budget, const char* line) {
    Engine& engine = session.engine;
    Position& board = engine.position();
    const consistency::Snapshot before = markGame(board);
    const uint32_t depthBefore = engine.getMaxDepth();
    const int32_t plyBefore = board.ply();
    const int32_t recordedBefore = board.recordedMoves();
    const char letter = commandLetter(line);
    const bool rulesApply =
        letter == 'c' && full_rules::positionIsLegal(board, board.whiteToMove());
    LineRun run;
    if (!runLine(session, budget, line, letter == 'q', handleConsoleLine, run)) return false;
    const std::string& output = run.output;
    const uint32_t depthShown = engine.getMaxDepth();

    if (letter == 'd') {
        checkDepthAfter(engine, argumentOf(line), depthBefore);
    } else {
        fuzzRequire(engine.getMaxDepth() == depthBefore, "the depth changed", line);
    }
    if (std::strchr("cmr", letter) == nullptr || letter == '\0') {
        fuzzRequire(gameUnchanged(before, board), "a command that is no move changed the game",
                    line);
    }
    checkShown(letter, output, plyBefore, depthShown, line);
    if (letter == 'c') checkComputed(engine, plyBefore, recordedBefore, rulesApply);
    return run.result == LineResult::Continue;
}

// The long game typed move by move; the boards it shows are no reply to the input.
void playLongGame(ConsoleSession& session) {
    for (const std::string& move : longGameMoves()) {
        g_replies.clear();
        handleConsoleLine(session, ("m " + move + "\n").c_str());
    }
    finishLongGame(session.engine.position());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpFrontEndStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine engine;
    // The console leaves the engine's diagnostics on standard output.
    engine.setLogFile(stdout);
    startFuzzGame(engine);
    ConsoleSession session(engine);
    runLineInput(
        engine, data, size, LineCut::Pieces, [&] { playLongGame(session); },
        [&](SearchBudget& budget, const char* line) {
            return handleOneLine(session, budget, line);
        });
    return 0;
}
