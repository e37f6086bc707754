/*
 * Finds the command in each input line through a table, calls its action and repeats until quit or
 * the end of input. The session carries the ply, the options and the reader from line to line,
 * while the position itself is in the global g_board, so the two have to change together. An
 * action gets the word cursor just behind its command and reads the rest itself. A refused line is
 * answered with an info string and the loop goes on.
 */
#include "frontend/uci_handler.h"

#include <string>
#include <string_view>

#include "frontend/globals.h"
#include "frontend/ply_count.h"
#include "frontend/uci_go.h"
#include "frontend/uci_output.h"
#include "frontend/uci_position.h"
#include "frontend/uci_search.h"
#include "frontend/uci_words.h"

namespace {

// The reason may quote input, so it goes out as plain text; a '%' in it is not read as a format.
void refuse(const std::string& reason) {
    sendUciLine(("info string " + reason).c_str());
}

LineResult onUci(UciSession&, UciWords&) {
    sendUciFormatted("id name %s", UCI_ENGINE_NAME);
    sendUciFormatted("id author %s", UCI_ENGINE_AUTHOR);
    sendOptionList();
    // Must come last: it tells the interface that the list of options is complete.
    sendUciLine("uciok");
    return LineResult::Continue;
}

LineResult onIsReady(UciSession&, UciWords&) {
    sendUciLine("readyok");
    return LineResult::Continue;
}

LineResult onNewGame(UciSession& session, UciWords&) {
    g_board.newGame();
    // The ply decides the side to move in onGo, so it is reset along with the board.
    session.ply = 0;
    return LineResult::Continue;
}

LineResult onSetOption(UciSession& session, UciWords& words) {
    std::string reason;
    if (!applySetOption(session.options, words.rest(), reason)) refuse(reason);
    return LineResult::Continue;
}

LineResult onPosition(UciSession& session, UciWords& words) {
    std::string reason;
    if (!applyPositionCommand(g_board, session.scratch, words.rest(), session.ply, reason)) {
        refuse(reason);
    }
    return LineResult::Continue;
}

LineResult onGo(UciSession& session, UciWords& words) {
    GoRequest request;
    std::string reason;
    if (!readGoRequest(g_board, whiteToMoveAt(session.ply), words.rest(), request, reason)) {
        refuse(reason);
        return LineResult::Continue;
    }
    // The search runs on this thread until it has answered; a quit it heard itself comes back as
    // false and ends the loop here.
    return runUciSearch(session.input, session.ply, session.options, request) ? LineResult::Continue
                                                                              : LineResult::Quit;
}

// Outside a search there is nothing to stop or to switch from pondering.
LineResult ignoreLine(UciSession&, UciWords&) {
    return LineResult::Continue;
}

LineResult onQuit(UciSession&, UciWords&) {
    return LineResult::Quit;
}

struct UciCommand {
    const char* word;  // the whole first word of the command
    LineResult (*action)(UciSession&, UciWords& rest);
};

// The ignored commands need entries too. A word not in the table is skipped and the next one
// tried, so without its entry "register go" would start a search.
constexpr UciCommand COMMANDS[] = {
    {"uci", onUci},
    {"isready", onIsReady},
    {"ucinewgame", onNewGame},
    {"setoption", onSetOption},
    {"position", onPosition},
    {"go", onGo},
    {"stop", ignoreLine},
    {"ponderhit", ignoreLine},
    {"debug", ignoreLine},
    {"register", ignoreLine},
    {"quit", onQuit},
};

const UciCommand* findCommand(std::string_view word) {
    for (const UciCommand& command : COMMANDS) {
        if (word == command.word) return &command;
    }
    return nullptr;
}

// Longer lines are refused: no interface sends one, and the engine keeps bounds.
constexpr std::size_t MAX_UCI_LINE = 1 << 16;

// Reads one whole line, piece by piece. False at the end of input when nothing
// was read. A line longer than MAX_UCI_LINE is read to its end and comes back
// empty, with `tooLong` set.
bool readWholeLine(InputReader& input, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    InputPiece piece;
    bool any = false;
    while (input.next(piece)) {
        any = true;
        const std::string_view text(piece);
        // The rest of an overlong line is still read but dropped, so that its tail is not taken
        // for a command of its own.
        if (!tooLong) {
            line.append(text);
            // The size includes the newline: a line of 65536 characters passes, one more is
            // refused.
            if (line.size() > MAX_UCI_LINE) {
                tooLong = true;
                line.clear();
            }
        }
        // A last line without a newline ends when next fails, and is still returned because `any`
        // is set.
        if (!text.empty() && text.back() == '\n') break;
    }
    return any;
}

}  // namespace

LineResult handleUciLine(UciSession& session, const char* line) {
    logUciLineRead(line);
    UciWords words(line);
    std::string_view word;
    // Unknown leading words are passed over: "xyz isready" is answered with readyok.
    while (words.next(word)) {
        if (const UciCommand* command = findCommand(word)) return command->action(session, words);
    }
    return LineResult::Continue;
}

void uciLoop(InputReader& input, const char* firstLine) {
    UciSession session;
    session.input = &input;
    if (handleUciLine(session, firstLine) == LineResult::Quit) return;
    std::string line;
    bool tooLong = false;
    while (readWholeLine(input, line, tooLong)) {
        if (tooLong) {
            refuse("line too long");
            continue;
        }
        if (handleUciLine(session, line.c_str()) == LineResult::Quit) return;
    }
}
