#include "frontend/uci/handler.h"

#include <string>
#include <string_view>
#include <vector>

#include "frontend/line_words.h"
#include "frontend/protocol_output.h"
#include "frontend/uci/go.h"
#include "frontend/uci/output.h"
#include "frontend/uci/position.h"
#include "frontend/uci/search.h"

namespace {

void sendInfoString(const UciSession& session, const std::string& text) {
    sendUciLine(session.engine.log(), ("info string " + text).c_str());
}

LineResult onUci(UciSession& session, LineWords&) {
    FILE* const log = session.engine.log();
    sendUciFormatted(log, "id name %s", UCI_ENGINE_NAME);
    sendUciFormatted(log, "id author %s", UCI_ENGINE_AUTHOR);
    sendOptionList(log, session.options);
    sendUciLine(log, "uciok");
    return LineResult::Continue;
}

LineResult onIsReady(UciSession& session, LineWords&) {
    sendUciLine(session.engine.log(), "readyok");
    return LineResult::Continue;
}

LineResult onNewGame(UciSession& session, LineWords&) {
    // The next search starts from none of the earlier ones.
    session.engine.newGame();
    session.engine.clearHash();
    return LineResult::Continue;
}

LineResult onSetOption(UciSession& session, LineWords& words) {
    std::string reason;
    applySetOption(session.engine, session.options, words.rest(), reason);
    if (!reason.empty()) sendInfoString(session, reason);
    return LineResult::Continue;
}

LineResult onPosition(UciSession& session, LineWords& words) {
    std::string reason;
    session.hasPosition =
        applyPositionCommand(session.engine.position(), session.scratch, words.rest(), reason);
    if (!session.hasPosition) sendInfoString(session, reason);
    return LineResult::Continue;
}

bool hearDuringSearch(SearchControl& control, std::string_view line);

LineResult onGo(UciSession& session, LineWords& words) {
    if (!session.hasPosition) {
        sendInfoString(session, "no position: the last position command was refused");
        sendBestMove(session.engine.log(), 0, false);
        return LineResult::Continue;
    }
    GoRequest request;
    std::vector<std::string> notes;
    const bool counts =
        readGoRequest(session.engine.position(), session.engine.position().whiteToMove(),
                      words.rest(), request, notes);
    for (const std::string& note : notes)
        sendInfoString(session, note);
    if (!counts) return LineResult::Continue;
    return runUciSearch(session.engine, session.input, hearDuringSearch, session.options, request)
               ? LineResult::Continue
               : LineResult::Quit;
}

// Outside a search there is nothing to stop or to switch from pondering.
LineResult ignoreLine(UciSession&, LineWords&) {
    return LineResult::Continue;
}

LineResult onQuit(UciSession&, LineWords&) {
    return LineResult::Quit;
}

void answerReady(SearchControl& control) {
    sendUciLine(control.log(), "readyok");
}

void stopSearch(SearchControl& control) {
    control.requestStop();
}

void ponderHit(SearchControl& control) {
    control.ponderHit();
}

void quitSearch(SearchControl& control) {
    control.requestQuit();
}

// The one table both states read, so that a line means the same during a search
// as when idle.
struct UciCommand {
    const char* word;  // the whole first word of the command
    LineResult (*whenIdle)(UciSession&, LineWords& rest);
    // What it does at once while a search runs; nullptr: it waits until the search
    // has answered and is then carried out as when idle.
    void (*duringSearch)(SearchControl&);
};

constexpr UciCommand COMMANDS[] = {
    {"uci", onUci, nullptr},
    {"isready", onIsReady, answerReady},
    {"ucinewgame", onNewGame, nullptr},
    {"setoption", onSetOption, nullptr},
    {"position", onPosition, nullptr},
    {"go", onGo, nullptr},
    {"stop", ignoreLine, stopSearch},
    {"ponderhit", ignoreLine, ponderHit},
    {"debug", ignoreLine, nullptr},
    {"register", ignoreLine, nullptr},
    {"quit", onQuit, quitSearch},
};

// The line's command: the first known word, the words before it skipped, as the
// protocol asks. `words` is left just after it; nullptr when the line has none.
const UciCommand* findCommand(LineWords& words) {
    std::string_view word;
    while (words.next(word)) {
        for (const UciCommand& command : COMMANDS) {
            if (word == command.word) return &command;
        }
    }
    return nullptr;
}

bool hearDuringSearch(SearchControl& control, std::string_view line) {
    LineWords words(line);
    const UciCommand* command = findCommand(words);
    if (command == nullptr || command->duringSearch == nullptr) return false;
    logLineRead(control.log(), PROTOCOL_READ_PREFIX, line);
    command->duringSearch(control);
    return true;
}

// Reads one whole line, piece by piece. False at the end of input when nothing
// was read. A line longer than MAX_UCI_LINE is read to its end and comes back cut
// to that length, with `tooLong` set.
bool readWholeLine(InputReader& input, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    InputPiece piece;
    std::size_t length = 0;
    bool any = false;
    while (input.next(piece, length)) {
        any = true;
        const std::string_view text(piece, length);
        if (!tooLong) {
            line.append(text);
            if (line.size() > MAX_UCI_LINE) {
                tooLong = true;
                line.resize(MAX_UCI_LINE);
            }
        }
        if (!text.empty() && text.back() == '\n') break;
    }
    return any;
}

// A line beyond MAX_UCI_LINE is refused with one note. When what was kept of it
// is a position command, that is a refused position, which leaves none: the game
// the interface meant to set up is not the one on the board.
void refuseLongLine(UciSession& session, const std::string& kept) {
    LineWords words(kept);
    const UciCommand* command = findCommand(words);
    if (command != nullptr && command->whenIdle == onPosition) session.hasPosition = false;
    sendInfoString(session, "line too long");
}

}  // namespace

LineResult handleUciLine(UciSession& session, std::string_view line) {
    logLineRead(session.engine.log(), PROTOCOL_READ_PREFIX, line);
    LineWords words(line);
    const UciCommand* command = findCommand(words);
    return command != nullptr ? command->whenIdle(session, words) : LineResult::Continue;
}

void uciLoop(Engine& engine, InputReader& input, const char* firstLine) {
    UciSession session(engine);
    session.input = &input;
    if (handleUciLine(session, firstLine) == LineResult::Quit) return;
    std::string line;
    bool tooLong = false;
    while (readWholeLine(input, line, tooLong)) {
        if (tooLong) {
            refuseLongLine(session, line);
            continue;
        }
        if (handleUciLine(session, line) == LineResult::Quit) return;
    }
}
