#include "frontend/uci/search_control.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/input_pipe.h"

namespace {

// As the handler hears a stop during a search; every other line waits its turn.
bool hearStop(SearchControl& control, std::string_view line) {
    if (line != "stop\n") return false;
    control.requestStop();
    return true;
}

constexpr int64_t NO_HARD_LIMIT = -1;

// A search that may answer only when told (go infinite) while more lines wait their
// turn than the reader holds, and then the input ends: neither a stop nor the end
// behind them could be heard, so the full queue itself ends the search, and every
// line still waits for the loop. Whether they came before the search or during it.
TEST(SearchControl, LinesThatFillTheQueueReleaseASearchThatWaitsToBeTold) {
    const std::string waiting(MAX_QUEUED_PIECES, '\n');
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "sent before the search" : "sent during it");
        InputPipe pipe;
        InputReader reader(pipe.readEnd());
        if (before) pipe.write(waiting);
        RootProgress progress;
        testing::internal::CaptureStdout();
        SearchControl control(progress, SearchClock::now(), NO_HARD_LIMIT, false, true, &reader,
                              hearStop);
        if (!before) pipe.write(waiting);
        pipe.closeInput();
        control.waitForRelease(true);
        control.finish();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "info string more lines wait than the engine holds during a search: it stops\n");
        std::size_t pieces = 0;
        InputPiece piece;
        while (reader.next(piece))
            ++pieces;
        EXPECT_EQ(pieces, MAX_QUEUED_PIECES);
    }
}

}  // namespace
