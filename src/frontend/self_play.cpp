#include "frontend/self_play.h"

#include <cstdint>
#include <cstdio>

#include "frontend/globals.h"
#include "frontend/ply_count.h"
#include "frontend/protocol_output.h"
#include "frontend/stop_signals.h"

namespace {

// A second stop signal ends the process at once, without the stream library's
// help; whatever has been shown by then is out of its buffers already.
void flushShown() {
    std::fflush(stdout);
    if (g_logFile != nullptr) std::fflush(g_logFile);
}

}  // namespace

void selfPlayLoop() {
    g_board.setLogFile(g_logFile);
    armStopSignals();
    // Whoever sees the banner knows the stop signals are in place.
    flushShown();
    // A stop is honoured only between moves, so the log always ends with a board.
    for (int32_t ply = 0; !stopRequested(); ply = nextPly(ply)) {
        g_board.setPly(ply);
        g_board.think();
        sendFormatted("move: %d\n", ply);
        g_board.printBoard(stdout);
        g_board.printBoard(g_logFile);
        flushShown();
    }
    endByStopSignal();
}
