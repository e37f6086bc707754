#include "frontend/self_play.h"

#include <cstdint>
#include <cstdio>

#include "frontend/protocol_output.h"
#include "platform/stop_requests.h"

namespace {

// A second stop signal ends the process at once, without the stream library's
// help; whatever has been shown by then is out of its buffers already.
void flushShown(const Engine& engine) {
    std::fflush(stdout);
    if (engine.log() != nullptr) std::fflush(engine.log());
}

void showBoard(const Engine& engine) {
    engine.printBoard(stdout);
    engine.printBoard(engine.log());
    flushShown(engine);
}

}  // namespace

void playSelfPlayMove(Engine& engine) {
    const int32_t ply = engine.position().ply();
    engine.think();
    if (engine.isGameOver()) {
        // Skipping the side without a move would let the other one take its king
        // and play on alone; the game is over, and the next one begins.
        sendFormatted(engine.log(), "%s",
                      resultLine(engine.position(), engine.position().whiteToMove()));
        showBoard(engine);
        engine.newGame();
        return;
    }
    sendFormatted(engine.log(), "move: %d\n", ply);
    showBoard(engine);
}

void selfPlayLoop(Engine& engine) {
    engine.setLogFile(engine.log());
    catchStopRequests();
    // Whoever sees the banner knows the stop requests are caught.
    flushShown(engine);
    // A stop is honoured only between moves, so the log always ends with a board.
    while (!stopRequestNoted())
        playSelfPlayMove(engine);
    std::fflush(stdout);
    engine.closeLog();
    endAsStopRequested();
}
