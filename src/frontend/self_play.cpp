#include "frontend/self_play.h"

#include <cstdint>
#include <cstdio>

#include "frontend/globals.h"
#include "frontend/protocol_output.h"
#include "platform/stop_requests.h"

namespace {

// A second stop signal ends the process at once, without the stream library's
// help; whatever has been shown by then is out of its buffers already.
void flushShown() {
    std::fflush(stdout);
    if (g_logFile != nullptr) std::fflush(g_logFile);
}

void showBoard(const Engine& engine) {
    engine.printBoard(stdout);
    engine.printBoard(g_logFile);
    flushShown();
}

}  // namespace

void playSelfPlayMove(Engine& engine) {
    const int32_t ply = engine.position().ply();
    engine.think();
    if (engine.isGameOver()) {
        // Skipping the side without a move would let the other one take its king
        // and play on alone; the game is over, and the next one begins.
        sendFormatted("%s", resultLine(engine.position(), engine.position().whiteToMove()));
        showBoard(engine);
        engine.newGame();
        return;
    }
    sendFormatted("move: %d\n", ply);
    showBoard(engine);
}

void selfPlayLoop(Engine& engine) {
    engine.setLogFile(g_logFile);
    catchStopRequests();
    // Whoever sees the banner knows the stop requests are caught.
    flushShown();
    // A stop is honoured only between moves, so the log always ends with a board.
    while (!stopRequestNoted())
        playSelfPlayMove(engine);
    std::fflush(stdout);
    closeLog(engine);
    endAsStopRequested();
}
