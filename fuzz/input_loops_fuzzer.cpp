// The program's loops as an interface drives them: bytes through a pipe to the input
// reader, in reads split where the input says, with NUL bytes, carriage returns,
// long lines and the end of input anywhere, during searches too.
//
// The first byte picks the loop: protocol mode (xboard, or UCI when the first line
// that is not blank says so), UCI from its first line, or the console. In the rest,
// the byte READ_BREAK ends a read: what comes before it is read before anything after
// it is written. LONG_RUN c n stands for 64 + n copies of c. The input ends where the
// bytes end, whatever the loop is doing then.
//
// Nothing may crash or hang, the loop ends at the end of input or after quit, and
// - every isready before the quit gets one readyok, and every ping one pong;
// - every UCI go gets at most one bestmove, and each one when no quit cuts the input,
//   and every uci its identity and uciok likewise;
// - every UCI reply is of a form some command asks for: a refused command gets no
//   answer but an info string;
// - every xboard go or move gets at most one move, result or error, and a move is
//   refused only by the one line that says so; a search cut short by the end of
//   input or the budget answers nothing, so fewer is no fault;
// - the board is consistent afterwards.

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "frontend/console_mode.h"
#include "frontend/input_reader.h"
#include "frontend/line_words.h"
#include "frontend/protocol_choice.h"
#include "fuzz_session.h"

namespace {

constexpr uint8_t READ_BREAK = 0xfe;
constexpr uint8_t LONG_RUN = 0xfc;
constexpr std::size_t LONG_RUN_BASE = 64;
constexpr int64_t LOOP_SEARCH_BUDGET = 500;

enum class Loop { Protocol, Uci, Console };

// The stream the loop reads, as reads.
std::vector<std::string> readsOf(const uint8_t* data, std::size_t size) {
    std::vector<std::string> reads(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == READ_BREAK) {
            reads.emplace_back();
        } else if (data[i] == LONG_RUN && i + 2 < size) {
            reads.back().append(LONG_RUN_BASE + data[i + 2], static_cast<char>(data[i + 1]));
            i += 2;
        } else {
            reads.back().push_back(static_cast<char>(data[i]));
        }
    }
    return reads;
}

// The input's pieces as the reader cuts them: at each newline and every 127 bytes.
std::vector<std::string> piecesOf(const std::string& stream) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : stream) {
        piece.push_back(c);
        if (c == '\n' || piece.size() == LINE_BUFFER_SIZE - 1) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// UCI's lines: the pieces joined up to each newline.
std::vector<std::string> uciLinesOf(const std::string& stream) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < stream.size()) {
        const std::size_t end = stream.find('\n', start);
        const std::size_t stop = end == std::string::npos ? stream.size() : end + 1;
        lines.push_back(stream.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

// The first word of a UCI line that is a command, or empty.
std::string_view uciCommandOf(std::string_view line) {
    static const char* const WORDS[] = {"uci",      "isready",  "ucinewgame", "setoption",
                                        "position", "go",       "stop",       "ponderhit",
                                        "debug",    "register", "quit"};
    LineWords words(line);
    std::string_view word;
    while (words.next(word)) {
        for (const char* command : WORDS) {
            if (word == command) return word;
        }
    }
    return {};
}

bool startsWith(const std::string& text, const char* start) {
    return text.compare(0, std::strlen(start), start) == 0;
}

// The output's lines, without their newlines.
std::vector<std::string> outputLines(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line some UCI command asks for: info strings say why a command was refused.
bool isUciReply(const std::string& line) {
    static const char* const STARTS[] = {"id name ", "id author ", "option name ", "info ",
                                         "bestmove "};
    if (line == "uciok" || line == "readyok") return true;
    for (const char* start : STARTS) {
        if (startsWith(line, start)) return true;
    }
    return false;
}

std::size_t countOf(const std::string& text, const std::string& line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') ++count;
    }
    return count;
}

// What the UCI loop must have answered.
void checkUciAnswers(const std::vector<std::string>& lines, const std::string& output) {
    std::size_t isready = 0;
    std::size_t go = 0;
    std::size_t uci = 0;
    bool quit = false;
    for (const std::string& line : lines) {
        const std::string_view command = uciCommandOf(line);
        if (command == "quit") {
            quit = true;
            break;
        }
        if (command == "isready") ++isready;
        if (command == "go") ++go;
        if (command == "uci") ++uci;
    }
    fuzzRequire(countOf(output, "readyok\n") == isready, "an isready had no readyok, or one more",
                output);
    const std::size_t bestmoves = countOf(output, "bestmove ");
    fuzzRequire(bestmoves <= go, "a go had more than one bestmove", output);
    fuzzRequire(quit || bestmoves == go, "a go had no bestmove", output);
    const std::size_t uciok = countOf(output, "uciok\n");
    fuzzRequire(uciok <= uci && (quit || uciok == uci), "a uci had no uciok, or one more", output);
    fuzzRequire(countOf(output, "id name ") == uciok, "a uci was answered in part", output);
    for (const std::string& reply : outputLines(output))
        fuzzRequire(isUciReply(reply), "a reply no command asks for", reply);
}

// A line the xboard loop may take for a move: with usermove, or bare coordinates.
bool mayBeXboardMove(const std::string& text) {
    if (startsWith(text, "usermove ")) return true;
    const bool coordinates =
        text.size() >= 2 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '0' && text[1] <= '9';
    return coordinates && (text.size() == 5 || text.size() == 6);
}

// The engine's answer to a go or to a move it is to reply to.
bool isXboardEngineReply(const std::string& line) {
    static const char* const STARTS[] = {"move ", "1-0 {", "0-1 {", "1/2-1/2 {",
                                         "Error (no position): go"};
    for (const char* start : STARTS) {
        if (startsWith(line, start)) return true;
    }
    return false;
}

// What the xboard loop must have answered: a pong for each ping before the quit,
// edit mode aside, whose lines are no commands. A NUL ends a line's text.
void checkXboardAnswers(const std::vector<std::string>& pieces, const std::string& output) {
    std::size_t pings = 0;
    std::size_t gos = 0;
    std::size_t moves = 0;
    for (const std::string& piece : pieces) {
        const std::string text = piece.substr(0, piece.find('\0'));
        if (text.compare(0, 4, "quit") == 0) break;
        if (text.compare(0, 4, "edit") == 0) return;
        if (text.compare(0, 5, "ping ") == 0) ++pings;
        if (text.compare(0, 2, "go") == 0) ++gos;
        if (mayBeXboardMove(text)) ++moves;
    }
    fuzzRequire(countOf(output, "pong ") == pings, "a ping had no pong, or one more", output);
    std::size_t engineReplies = 0;
    std::size_t refusedMoves = 0;
    for (const std::string& reply : outputLines(output)) {
        if (isXboardEngineReply(reply)) ++engineReplies;
        if (startsWith(reply, "Illegal move")) ++refusedMoves;
    }
    fuzzRequire(engineReplies <= gos + moves, "more moves or results than go and moves asked for",
                output);
    fuzzRequire(refusedMoves <= moves, "a line that was no move was refused as one", output);
}

// The piece with which the loop chose UCI: the first that is not blank, read up to
// a NUL as the choice reads it, when it says "uci". None (the count of pieces) when
// the loop chose xboard.
std::size_t uciChoiceOf(const std::vector<std::string>& pieces) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string text = pieces[i].substr(0, pieces[i].find('\0'));
        if (LineWords(text).atEnd()) continue;
        return LineWords(text).rest() == "uci" ? i : pieces.size();
    }
    return pieces.size();
}

// The lines the UCI loop reads: the choosing piece, then the rest of the input. What
// came before was read as blank lines, even a command after a NUL there.
std::vector<std::string> uciLinesAfter(const std::vector<std::string>& pieces, std::size_t choice) {
    std::string rest;
    for (std::size_t i = choice + 1; i < pieces.size(); ++i)
        rest += pieces[i];
    std::vector<std::string> lines{pieces[choice].substr(0, pieces[choice].find('\0'))};
    for (std::string& line : uciLinesOf(rest))
        lines.push_back(std::move(line));
    return lines;
}

// Writes each read and waits until the reader has taken it, so that the next is a
// read of its own; a loop that has ended takes nothing more, and is not waited for.
void writeReads(int writeEnd, int readEnd, const std::vector<std::string>& reads,
                const std::atomic<bool>& loopEnded) {
    for (const std::string& read : reads) {
        if (!read.empty() && write(writeEnd, read.data(), read.size()) < 0) break;
        int waiting = 1;
        while (!loopEnded.load() && ioctl(readEnd, FIONREAD, &waiting) == 0 && waiting > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    close(writeEnd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpFrontEndStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Loop loop = static_cast<Loop>(data[0] % 3);
    std::vector<std::string> reads = readsOf(data + 1, size - 1);
    if (loop == Loop::Uci) reads.front().insert(0, "uci\n");
    std::string stream;
    for (const std::string& read : reads)
        stream += read;
    // A perft has no budget to stop it, and a deep one would be a hang here.
    if (stream.find("perft") != std::string::npos) return 0;

    Engine engine;
    startFuzzGame(engine);
    engine.searcher().setMoveBudget(LOOP_SEARCH_BUDGET);
    g_replies.clear();
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    std::atomic<bool> loopEnded{false};
    {
        InputReader input(ends[0]);
        std::thread writer(writeReads, ends[1], ends[0], std::cref(reads), std::cref(loopEnded));
        if (loop == Loop::Console) {
            consoleLoop(engine, input);
        } else {
            protocolLoop(engine, input);
        }
        loopEnded.store(true);
        writer.join();
        // Read to the end, so the reader's thread is done with the pipe before it
        // closes and its number is given to another.
        InputPiece rest;
        while (input.next(rest)) {
        }
    }
    close(ends[0]);
    const std::string output = g_replies.text();
    checkBoardAfter(engine.position(), "a loop");
    if (loop == Loop::Console) return 0;
    const std::vector<std::string> pieces = piecesOf(stream);
    const std::size_t choice = uciChoiceOf(pieces);
    if (choice < pieces.size()) {
        checkUciAnswers(uciLinesAfter(pieces, choice), output);
    } else {
        checkXboardAnswers(pieces, output);
    }
    return 0;
}
