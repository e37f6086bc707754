#include "frontend/input_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_source.h"
#include "support/input_pipe.h"

namespace {

// The pieces by their lengths, NUL bytes included.
std::vector<std::string> drain(InputReader& reader) {
    std::vector<std::string> pieces;
    InputPiece piece;
    std::size_t length = 0;
    while (reader.next(piece, length))
        pieces.emplace_back(piece, length);
    return pieces;
}

std::vector<std::string> readAll(const std::string& input) {
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    pipe.write(input);
    pipe.closeInput();
    return drain(reader);
}

// What the loops read before the reader existed: fgets into a buffer of the same size.
std::vector<std::string> readWithFgets(const std::string& input) {
    std::vector<std::string> pieces;
    if (input.empty()) return pieces;
    FILE* stream = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), stream);
    std::rewind(stream);
    char line[LINE_BUFFER_SIZE];
    while (std::fgets(line, sizeof line, stream) != nullptr)
        pieces.emplace_back(line);
    std::fclose(stream);
    return pieces;
}

const std::string LONG_LINE = std::string(300, 'x') + "\n";

struct PiecesCase {
    const char* name;
    std::string input;
    std::vector<std::string> pieces;
};

const PiecesCase PIECES_CASES[] = {
    {"lines", "xboard\nprotover 2\n\n", {"xboard\n", "protover 2\n", "\n"}},
    {"no input", "", {}},
    {"last line without newline", "sd 3\nquit", {"sd 3\n", "quit"}},
    {"126 characters and newline", std::string(126, 'a') + "\n", {std::string(126, 'a') + "\n"}},
    {"127 characters and newline", std::string(127, 'a') + "\n", {std::string(127, 'a'), "\n"}},
    {"300 characters and newline",
     LONG_LINE,
     {std::string(127, 'x'), std::string(127, 'x'), std::string(46, 'x') + "\n"}},
};

TEST(InputReader, CutsPiecesLikeFgets) {
    for (const PiecesCase& c : PIECES_CASES) {
        EXPECT_EQ(readAll(c.input), c.pieces) << c.name;
        EXPECT_EQ(readWithFgets(c.input), c.pieces) << c.name;
    }
}

TEST(InputReader, PiecesLongerThanOneReadMatchFgets) {
    std::string input;
    for (int line = 0; line < 200; ++line)
        input += std::string(static_cast<std::size_t>(line % 150), 'a' + line % 26) + "\n";
    input += LONG_LINE + "tail";
    ASSERT_GT(input.size(), 8192u);
    EXPECT_EQ(readAll(input), readWithFgets(input));
}

// More than the queue holds, written while nobody takes a piece: the reader stops
// reading once its queue is full, the writer then waits on the pipe, and every line
// comes through in order.
TEST(InputReader, AFloodWaitsInThePipeAndLosesNothing) {
    std::string flood;
    for (int line = 0; line < 40000; ++line)
        flood += "line " + std::to_string(line) + "\n";
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    std::thread writer([&] {
        pipe.write(flood);
        pipe.closeInput();
    });
    std::vector<std::string> expected;
    for (int line = 0; line < 40000; ++line)
        expected.push_back("line " + std::to_string(line) + "\n");
    EXPECT_EQ(drain(reader), expected);
    writer.join();
}

// A NUL is a byte of its piece like any other: the piece goes on to its newline, and
// its length counts it. Read as a C string the piece ends at the NUL, as fgets's does.
TEST(InputReader, NulBytesStayInTheirPiece) {
    using namespace std::string_literals;
    const std::string input = "isready\0\nis\0ready\n"s + std::string(126, '\0') + "\nend\0"s;
    EXPECT_EQ(readAll(input), (std::vector<std::string>{"isready\0\n"s, "is\0ready\n"s,
                                                        std::string(126, '\0') + "\n", "end\0"s}));
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    pipe.write("ping 1\0junk\n"s);
    pipe.closeInput();
    InputPiece piece;
    ASSERT_TRUE(reader.next(piece));
    EXPECT_STREQ(piece, "ping 1");
    // Read to the end, so that no thread reads the descriptor once it is closed and
    // its number given to another test's pipe.
    drain(reader);
}

// Where interfaces end lines with "\r\n", the line ends at the newline all the same;
// elsewhere the bytes stay as sent. A carriage return not before a newline stays.
TEST(InputReader, CarriageReturnBeforeNewlineAsTheSystemWants) {
    const std::string lineEnd = InputSource::DROPS_CARRIAGE_RETURN_BEFORE_NEWLINE ? "\n" : "\r\n";
    EXPECT_EQ(readAll("go\r\nquit\r\n"),
              (std::vector<std::string>{"go" + lineEnd, "quit" + lineEnd}));
    EXPECT_EQ(readAll("a\rb\r\r\n\r"), (std::vector<std::string>{"a\rb\r" + lineEnd, "\r"}));

    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    pipe.write("go\r");
    pipe.write("\nquit\r");
    pipe.closeInput();
    EXPECT_EQ(drain(reader), (std::vector<std::string>{"go" + lineEnd, "quit\r"}));
}

TEST(InputReader, AWrittenHalfLineWaitsForItsNewline) {
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    pipe.write("usermo");
    pipe.write("ve e2e4\nqu");
    pipe.write("it\n");
    pipe.closeInput();
    EXPECT_EQ(drain(reader), (std::vector<std::string>{"usermove e2e4\n", "quit\n"}));
}

TEST(InputReader, EndOfInputStaysReported) {
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    pipe.closeInput();
    InputPiece piece;
    EXPECT_FALSE(reader.next(piece));
    EXPECT_FALSE(reader.next(piece));
}

TEST(InputReader, AReadErrorEndsTheInput) {
    InputReader reader(-1);
    InputPiece piece;
    EXPECT_FALSE(reader.next(piece));
}

// A hook that takes "quit" and "isready" and leaves the rest, recording what it saw.
class RecordingHook {
  public:
    ArrivalHook hook() {
        return [this](const char* piece, std::size_t length) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(piece == nullptr ? "<end>" : std::string(piece, length));
            if (piece == nullptr) return Arrival::Leave;
            const bool taken =
                std::strcmp(piece, "quit\n") == 0 || std::strcmp(piece, "isready\n") == 0;
            return taken ? Arrival::Consume : Arrival::Leave;
        };
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

using Pieces = std::vector<std::string>;

struct HookCase {
    const char* name;
    std::string input;  // written after the hook went in, then the input is closed
    Pieces left;        // what next() hands out
    Pieces seen;        // what the hook was shown
};

const HookCase HOOK_CASES[] = {
    {"some taken, the rest left in order",
     "sd 3\nisready\nforce\nquit\ngo\n",
     {"sd 3\n", "force\n", "go\n"},
     {"sd 3\n", "isready\n", "force\n", "quit\n", "go\n", "<end>"}},
    {"last line without newline", "isready\nquit", {"quit"}, {"isready\n", "quit", "<end>"}},
    {"a long line in pieces",
     LONG_LINE,
     {std::string(127, 'x'), std::string(127, 'x'), std::string(46, 'x') + "\n"},
     {std::string(127, 'x'), std::string(127, 'x'), std::string(46, 'x') + "\n", "<end>"}},
    {"a NUL in a piece",
     std::string("x\0\nisready\n", 11),
     {std::string("x\0\n", 3)},
     {std::string("x\0\n", 3), "isready\n", "<end>"}},
};

TEST(InputReader, HookHearsEachArrivalAndTheEnd) {
    for (const HookCase& c : HOOK_CASES) {
        InputPipe pipe;
        RecordingHook recorder;
        InputReader reader(pipe.readEnd());
        reader.setArrivalHook(recorder.hook(), Backlog::Keep);
        pipe.write(c.input);
        pipe.closeInput();
        EXPECT_EQ(drain(reader), c.left) << c.name;
        EXPECT_EQ(recorder.seen(), c.seen) << c.name;
    }
}

// Holds the pieces of a line in `line` until its end, then takes a line that holds
// "isready", leaves the rest from a "stop" line on, and leaves the others.
ArrivalHook wholeLineHook(std::string& line) {
    return [&line](const char* piece, std::size_t length) {
        if (piece == nullptr) return Arrival::Leave;
        line.append(piece, length);
        if (line.back() != '\n') return Arrival::Hold;
        const bool taken = line.find("isready") != std::string::npos;
        const bool stop = line == "stop\n";
        line.clear();
        if (stop) return Arrival::LeaveRest;
        return taken ? Arrival::Consume : Arrival::Leave;
    };
}

// The held pieces share the verdict of the line's last piece, and what is still held
// at the end of input goes to the queue.
TEST(InputReader, HeldPiecesShareTheVerdictOfALaterPiece) {
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    std::string line;
    reader.setArrivalHook(wholeLineHook(line), Backlog::Keep);
    const std::string padding(200, ' ');
    pipe.write(LONG_LINE + padding + "isready\n" + "tail");
    pipe.closeInput();
    EXPECT_EQ(drain(reader), (Pieces{std::string(127, 'x'), std::string(127, 'x'),
                                     std::string(46, 'x') + "\n", "tail"}));
}

// What a hook holds when it is removed goes to the queue before what comes later.
TEST(InputReader, HeldPiecesAreQueuedWhenTheHookGoes) {
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    std::mutex mutex;
    std::condition_variable heldNow;
    bool held = false;
    reader.setArrivalHook(
        [&](const char* piece, std::size_t) {
            if (piece == nullptr) return Arrival::Leave;
            const std::lock_guard<std::mutex> lock(mutex);
            held = true;
            heldNow.notify_all();
            return Arrival::Hold;
        },
        Backlog::Keep);
    pipe.write(std::string(127, 'a'));
    {
        std::unique_lock<std::mutex> lock(mutex);
        heldNow.wait(lock, [&] { return held; });
    }
    reader.clearArrivalHook();
    pipe.write("b\n");
    pipe.closeInput();
    EXPECT_EQ(drain(reader), (Pieces{std::string(127, 'a'), "b\n"}));
}

// Input written before the hook goes in, and closed.
class Backlogged : public testing::Test {
  protected:
    void SetUp() override {
        pipe.write("isready\nstop\n");
        pipe.closeInput();
    }

    InputPipe pipe;
    RecordingHook recorder;
    InputReader reader{pipe.readEnd()};
};

// What was written before the hook went in counts as read before it, even when the
// reader thread has not got round to it yet.
TEST_F(Backlogged, KeptBacklogIsNotShownToTheHook) {
    reader.setArrivalHook(recorder.hook(), Backlog::Keep);
    EXPECT_EQ(drain(reader), (Pieces{"isready\n", "stop\n"}));
    EXPECT_TRUE(recorder.seen().empty());
}

TEST_F(Backlogged, OfferedBacklogIsShownInOrderWithTheEnd) {
    reader.setArrivalHook(recorder.hook(), Backlog::Offer);
    EXPECT_EQ(recorder.seen(), (Pieces{"isready\n", "stop\n", "<end>"}));
    EXPECT_EQ(drain(reader), (Pieces{"stop\n"}));
}

// A backlog offered to the whole-line hook: the pieces stay in order around those
// taken or held, whatever their places.
struct OfferCase {
    const char* name;
    std::string backlog;  // written before the hook goes in, then the input is closed
    Pieces left;
};

const OfferCase OFFER_CASES[] = {
    {"taken first", "isready\nsd 3\nforce\n", {"sd 3\n", "force\n"}},
    {"taken between", "sd 3\nisready\nforce\nisready\n", {"sd 3\n", "force\n"}},
    {"held, then left after a taken one",
     "isready\n" + LONG_LINE + "go\n",
     {std::string(127, 'x'), std::string(127, 'x'), std::string(46, 'x') + "\n", "go\n"}},
    {"held, then taken", "sd 3\n" + std::string(200, ' ') + "isready\ngo\n", {"sd 3\n", "go\n"}},
    {"held at the end", "isready\n" + std::string(127, 'x'), {std::string(127, 'x')}},
    {"the rest left", "isready\nstop\nisready\n", {"stop\n", "isready\n"}},
};

TEST(InputReader, AnOfferedBacklogKeepsItsOrder) {
    for (const OfferCase& c : OFFER_CASES) {
        InputPipe pipe;
        InputReader reader(pipe.readEnd());
        pipe.write(c.backlog);
        pipe.closeInput();
        std::string line;
        reader.setArrivalHook(wholeLineHook(line), Backlog::Offer);
        EXPECT_EQ(drain(reader), c.left) << c.name;
        reader.clearArrivalHook();
    }
}

// A hook that takes "isready" and leaves the rest from the first other piece on.
class FirstOtherEndsHearing {
  public:
    ArrivalHook hook() {
        return [this](const char* piece, std::size_t length) {
            m_seen.push_back(piece == nullptr ? "<end>" : std::string(piece, length));
            const bool taken = piece != nullptr && std::strcmp(piece, "isready\n") == 0;
            return taken ? Arrival::Consume : Arrival::LeaveRest;
        };
    }
    const Pieces& seen() const { return m_seen; }

  private:
    Pieces m_seen;
};

// The pieces offered, those that arrive later and the end all stay in order for the
// loop, and the hook is shown none of them once it has left the rest.
TEST(InputReader, AHookThatLeavesTheRestHearsNoMore) {
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    pipe.write("isready\nsd 3\nisready\nforce\n");
    FirstOtherEndsHearing watch;
    reader.setArrivalHook(watch.hook(), Backlog::Offer);
    pipe.write("isready\ngo\n");
    pipe.closeInput();
    EXPECT_EQ(drain(reader), (Pieces{"sd 3\n", "isready\n", "force\n", "isready\n", "go\n"}));
    reader.clearArrivalHook();
    EXPECT_EQ(watch.seen(), (Pieces{"isready\n", "sd 3\n"}));
}

// A loop that installs such a hook again after each piece it takes, as analyze mode
// does after each command, is offered each queued piece once, not the whole backlog
// each time: n pieces cost n offers and the end, not n * n / 2.
TEST(InputReader, AHookInstalledAfterEachPieceIsOfferedEachOnce) {
    constexpr std::size_t BACKLOG = MAX_QUEUED_PIECES - 1;
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    pipe.write(std::string(BACKLOG, '\n'));
    pipe.closeInput();
    std::size_t offers = 0;
    const ArrivalHook stopAtOnce = [&offers](const char*, std::size_t) {
        ++offers;
        return Arrival::LeaveRest;
    };
    std::size_t taken = 0;
    InputPiece piece;
    for (;;) {
        reader.setArrivalHook(stopAtOnce, Backlog::Offer);
        reader.clearArrivalHook();
        if (!reader.next(piece)) break;
        ++taken;
    }
    EXPECT_EQ(taken, BACKLOG);
    EXPECT_EQ(offers, BACKLOG + 1);
}

TEST(InputReader, ClearedHookHearsNothingMore) {
    InputPipe pipe;
    InputReader reader(pipe.readEnd());
    RecordingHook recorder;
    reader.setArrivalHook(recorder.hook(), Backlog::Keep);
    pipe.write("isready\n");
    // Installing again waits until the piece has been read: the first hook had it.
    reader.setArrivalHook(recorder.hook(), Backlog::Keep);
    reader.clearArrivalHook();
    pipe.write("isready\n");
    pipe.closeInput();
    EXPECT_EQ(drain(reader), (std::vector<std::string>{"isready\n"}));
    EXPECT_EQ(recorder.seen(), (std::vector<std::string>{"isready\n"}));
}

// A quit ends the input after it, whether it arrives in the same read as the lines
// behind it or later: they are never handed out, and the end is not announced again.
// Nothing after it is read, so no thread is left reading once the reader is gone.
TEST(InputReader, HookCanEndTheInputAfterAPiece) {
    for (const bool oneRead : {true, false}) {
        SCOPED_TRACE(oneRead ? "one read" : "two reads");
        InputPipe pipe;
        std::vector<std::string> seen;
        InputReader reader(pipe.readEnd());
        reader.setArrivalHook(
            [&seen](const char* piece, std::size_t) {
                seen.emplace_back(piece == nullptr ? "<end>" : piece);
                return piece != nullptr && std::strcmp(piece, "quit\n") == 0 ? Arrival::EndAfter
                                                                             : Arrival::Leave;
            },
            Backlog::Keep);
        if (oneRead) {
            pipe.write("force\nquit\ngo\n");
        } else {
            pipe.write("force\nquit\n");
            InputPiece piece;
            ASSERT_TRUE(reader.next(piece));
            ASSERT_TRUE(reader.next(piece));
            ASSERT_STREQ(piece, "quit\n");
            pipe.write("go\n");
        }
        // next() reports the end without waiting for the descriptor's end.
        const Pieces left = drain(reader);
        EXPECT_EQ(left, oneRead ? (Pieces{"force\n", "quit\n"}) : Pieces{});
        reader.clearArrivalHook();
        EXPECT_EQ(seen, (Pieces{"force\n", "quit\n"}));
    }
}

// A hook's owner is told when the pieces the hook left fill the queue, so that it
// can make room: the reader reads nothing more until then. Pieces the hook took do
// not count.
struct FullCase {
    const char* name;
    std::size_t left;  // blank lines written, which the hook leaves
    bool beforeHook;   // written before the hook went in
    bool told;
};

const FullCase FULL_CASES[] = {
    {"one short of full", MAX_QUEUED_PIECES - 1, false, false},
    {"filled under the hook", MAX_QUEUED_PIECES, false, true},
    {"full before the hook", MAX_QUEUED_PIECES, true, true},
};

TEST(InputReader, AQueueFilledByLeftPiecesIsTold) {
    for (const FullCase& c : FULL_CASES) {
        SCOPED_TRACE(c.name);
        InputPipe pipe;
        RecordingHook recorder;
        InputReader reader(pipe.readEnd());
        std::mutex mutex;
        std::condition_variable toldNow;
        bool told = false;
        const QueueFullHook whenFull = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            told = true;
            toldNow.notify_all();
        };
        // Taken by the hook: they never wait in the queue.
        const std::string input = std::string("isready\n") + std::string(c.left, '\n');
        if (c.beforeHook) pipe.write(input);
        reader.setArrivalHook(recorder.hook(), Backlog::Keep, whenFull);
        if (!c.beforeHook) pipe.write(input + "isready\n");
        if (c.told) {
            std::unique_lock<std::mutex> lock(mutex);
            EXPECT_TRUE(toldNow.wait_for(lock, std::chrono::seconds(30), [&] { return told; }));
        }
        pipe.closeInput();
        const std::size_t queued = drain(reader).size();
        reader.clearArrivalHook();
        EXPECT_EQ(queued, c.left + (c.beforeHook ? 1 : 0));
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(told, c.told);
    }
}

TEST(InputReader, ReaderBlockedInAReadCanBeDestroyed) {
    // Never closed: the thread left behind may not have finished reading it, and a
    // descriptor number used again would feed it another test's input.
    static InputPipe& pipe = *new InputPipe;
    RecordingHook recorder;
    {
        InputReader reader(pipe.readEnd());
        reader.setArrivalHook(recorder.hook(), Backlog::Keep);
        pipe.write("sd 2\n");
        InputPiece piece;
        ASSERT_TRUE(reader.next(piece));
    }
    // The thread left behind still reads, but calls no hook of the destroyed reader.
    pipe.write("isready\n");
    pipe.closeInput();
    EXPECT_EQ(recorder.seen(), (std::vector<std::string>{"sd 2\n"}));
}

}  // namespace
