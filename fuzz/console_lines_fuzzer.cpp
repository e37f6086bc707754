// The console fed whatever a person might type: every command letter in either case
// with any argument, moves of either side, any byte. Nothing may crash, the game
// must stay consistent, and only c, m and r may touch it.

#include <cctype>
#include <cstring>

#include "frontend/console_mode.h"
#include "fuzz_session.h"

namespace {

char commandLetter(const char* line) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
}

// The argument begins with the third character; a shorter line has none.
const char* argumentOf(const char* line) {
    return line[0] != '\0' && line[1] != '\0' ? line + 2 : "";
}

bool handleOneLine(ConsoleSession& session, const char* line) {
    const consistency::Snapshot before = markGame(g_board);
    const uint32_t depthBefore = g_board.getMaxDepth();
    const LineResult result = handleConsoleLine(session, line);

    checkBoardAfter(line);
    fuzzRequire(session.ply >= 0, "the half-move count went negative", line);
    const char letter = commandLetter(line);
    if (letter == 'd') {
        checkDepthAfter(argumentOf(line), depthBefore);
    } else {
        fuzzRequire(g_board.getMaxDepth() == depthBefore, "the depth changed", line);
    }
    if (std::strchr("cmr", letter) == nullptr || letter == '\0') {
        fuzzRequire(gameUnchanged(before, g_board), "a command that is no move changed the game",
                    line);
    }
    fuzzRequire((result == LineResult::Quit) == (letter == 'q'), "q and only q quits", line);
    return result == LineResult::Continue;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The console leaves the engine's diagnostics on standard output.
    setUpFrontEndGlobals();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startFuzzGame();
    ConsoleSession session;
    forEachRead(data, size, [&](const char* line) { return handleOneLine(session, line); });
    return 0;
}
