// The protocol handler fed whatever an interface might send: every command word with
// any tail, moves of either side, broken lines, any byte. Nothing may crash, the
// game must stay consistent, and lines that are no move must leave it alone.

#include <cstring>

#include "frontend/xboard_handler.h"
#include "fuzz_session.h"

namespace {

constexpr size_t BARE_MOVE_LENGTH = 5;
constexpr size_t BARE_PROMOTION_LENGTH = 6;

bool startsWith(const char* line, const char* word) {
    return std::strncmp(line, word, std::strlen(word)) == 0;
}

// Only these lines may touch the game: a move, an engine move, a new game, a
// take-back, and in edit mode the "." that ends it.
bool mayChangeGame(const char* line, bool editing) {
    if (editing) return line[0] == '.';
    const size_t length = std::strlen(line);
    const bool bareMoveShape = (length == BARE_MOVE_LENGTH || length == BARE_PROMOTION_LENGTH) &&
                               line[0] >= 'a' && line[0] <= 'h';
    return bareMoveShape || startsWith(line, "usermove ") || startsWith(line, "go") ||
           startsWith(line, "new") || startsWith(line, "undo") || startsWith(line, "remove");
}

bool handleOneLine(XboardSession& session, const char* line) {
    const consistency::Snapshot before = markGame(g_board);
    const uint32_t depthBefore = g_board.getMaxDepth();
    // In edit mode every line is a subcommand: "sd" sets no depth there.
    const bool editing = session.edit.has_value();
    const LineResult result = handleXboardLine(session, line);

    checkBoardAfter(line);
    fuzzRequire(session.ply >= 0, "the half-move count went negative", line);
    if (startsWith(line, "sd ") && !editing) {
        checkDepthAfter(line + std::strlen("sd "), depthBefore);
    } else {
        fuzzRequire(g_board.getMaxDepth() == depthBefore, "the depth changed", line);
    }
    if (!mayChangeGame(line, editing)) {
        fuzzRequire(gameUnchanged(before, g_board), "a line that is no move changed the game",
                    line);
    }
    fuzzRequire((result == LineResult::Quit) == startsWith(line, "quit"),
                "quit and only quit ends the loop", line);
    return result == LineResult::Continue;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpFrontEndGlobals();
    g_board.setLogFile(g_logFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startFuzzGame();
    XboardSession session;
    forEachRead(data, size, [&](const char* line) { return handleOneLine(session, line); });
    return 0;
}
