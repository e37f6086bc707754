#include "frontend/uci/search_control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "support/input_pipe.h"

namespace {

// As the handler hears a stop or an isready during a search, words before them
// skipped; every other line waits its turn.
bool hearStop(SearchControl& control, std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    line.remove_prefix(start);
    if (line == "isready\n") {
        std::fputs("readyok\n", stdout);
        return true;
    }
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
        SearchControl control(progress, nullptr, SearchClock::now(), NO_HARD_LIMIT, false, true,
                              &reader, hearStop);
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

// A line longer than one piece is heard whole, as a short one is: a stop or an
// isready padded with blanks is acted on at once, and only the lines acted on leave
// the input. Lines too long for the loop still wait for it, to be refused there.
TEST(SearchControl, ALineOfSeveralPiecesIsHeardWhole) {
    const std::string padding(300, ' ');
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    RootProgress progress;
    testing::internal::CaptureStdout();
    SearchControl control(progress, nullptr, SearchClock::now(), NO_HARD_LIMIT, false, true,
                          &reader, hearStop);
    const std::string tooLong(MAX_UCI_LINE, ' ');
    pipe.write(padding + "position startpos\n" + tooLong + "stop\n" + padding + "isready\n" +
               padding + "stop\n");
    control.waitForRelease(true);
    control.finish();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
    pipe.closeInput();
    std::string rest;
    InputPiece piece;
    std::size_t length = 0;
    while (reader.next(piece, length))
        rest.append(piece, length);
    EXPECT_EQ(rest.size(),
              padding.size() + tooLong.size() + std::string("position startpos\nstop\n").size());
    EXPECT_EQ(rest.substr(0, padding.size() + 18), padding + "position startpos\n");
}

}  // namespace
