#include "frontend/xboard_handler.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "board/status.h"
#include "frontend/depth_text.h"
#include "frontend/globals.h"
#include "frontend/input_reader.h"
#include "frontend/ply_count.h"
#include "frontend/protocol_limits.h"
#include "frontend/protocol_output.h"
#include "frontend/quit_watch.h"

namespace {

bool isQuitLine(const char* line);

// The engine moves for the side `ply` names. False when it had no move: the result
// line is sent and the handler waits in force mode.
bool makeEngineMove(XboardSession& session) {
    g_board.setPly(session.ply);
    {
        const QuitWatch watch(g_board, session.input, isQuitLine, session.quitHeard);
        g_board.think();
    }
    if (g_board.wasStopped()) return false;
    if (g_board.isGameOver()) {
        sendResult(whiteToMoveAt(session.ply));
        session.forceMode = true;
        return false;
    }
    session.ply = nextPly(session.ply);
    char reply[REPLY_BUFFER_SIZE];
    std::snprintf(reply, sizeof reply, "move %s\n", g_board.getMoveText());
    sendLine(reply);
    return true;
}

void refuseMove(XboardSession& session, const char* moveText) {
    sendIllegalMove(moveText);
    session.forceMode = true;
}

LineResult onBlack(XboardSession& session, const char*) {
    if (whiteToMoveAt(session.ply)) session.ply = nextPly(session.ply);
    return LineResult::Continue;
}

LineResult onWhite(XboardSession& session, const char*) {
    if (!whiteToMoveAt(session.ply)) session.ply = nextPly(session.ply);
    return LineResult::Continue;
}

LineResult onForce(XboardSession& session, const char*) {
    session.forceMode = true;
    return LineResult::Continue;
}

LineResult onGo(XboardSession& session, const char*) {
    if (session.forceMode && makeEngineMove(session)) session.forceMode = false;
    return LineResult::Continue;
}

// A new game leaves force mode too, or the first move of the next game after a
// result line would never be answered.
LineResult onNew(XboardSession& session, const char*) {
    g_board.newGame();
    session.ply = 0;
    session.forceMode = false;
    return LineResult::Continue;
}

LineResult onProtover(XboardSession&, const char*) {
    sendFormatted("feature usermove=1\n");
    sendFormatted("feature myname=\"%s\"\n", ENGINE_NAME);
    sendFormatted("feature done=1\n");
    return LineResult::Continue;
}

LineResult onQuit(XboardSession&, const char*) {
    return LineResult::Quit;
}

LineResult onDepth(XboardSession&, const char* depthText) {
    g_board.setMaxDepth(parseDepthText(depthText));
    return LineResult::Continue;
}

// In force mode the move is only made, right or wrong; otherwise the engine answers.
LineResult onUserMove(XboardSession& session, const char* moveText) {
    const bool refused = isMoveRefused(g_board.userMove(moveText));
    if (!refused) session.ply = nextPly(session.ply);
    if (session.forceMode) return LineResult::Continue;
    if (refused) {
        refuseMove(session, moveText);
    } else {
        makeEngineMove(session);
    }
    return LineResult::Continue;
}

LineResult onXboard(XboardSession&, const char*) {
    sendFormatted("\n");
    return LineResult::Continue;
}

LineResult ignoreLine(XboardSession&, const char*) {
    return LineResult::Continue;
}

struct XboardCommand {
    const char* word;  // compared with the start of the line, trailing blank included
    LineResult (*action)(XboardSession&, const char* rest);
};

// Searched in this order; the first word the line starts with wins.
constexpr XboardCommand COMMANDS[] = {
    {"black", onBlack}, {"force", onForce},        {"go", onGo},
    {"new", onNew},     {"hard", ignoreLine},      {"protover", onProtover},
    {"quit", onQuit},   {"random", ignoreLine},    {"rejected", ignoreLine},
    {"sd ", onDepth},   {"usermove ", onUserMove}, {"variant", ignoreLine},
    {"white", onWhite}, {"xboard", onXboard},
};

// Four characters of coordinates and the newline. The digit in second place keeps
// five-letter commands such as easy, draw or hint from passing as moves.
constexpr std::size_t BARE_MOVE_LENGTH = 5;

bool isBareMove(const char* line) {
    return std::strlen(line) == BARE_MOVE_LENGTH && line[0] >= 'a' && line[0] <= 'h' &&
           line[1] >= '0' && line[1] <= '9';
}

// A bare move is answered in force mode as well.
void onBareMove(XboardSession& session, const char* line) {
    if (isMoveRefused(g_board.userMove(line))) {
        refuseMove(session, line);
        return;
    }
    session.ply = nextPly(session.ply);
    makeEngineMove(session);
}

const XboardCommand* commandOf(const char* line) {
    for (const XboardCommand& command : COMMANDS) {
        if (std::strncmp(line, command.word, std::strlen(command.word)) == 0) return &command;
    }
    return nullptr;
}

bool isQuitLine(const char* line) {
    const XboardCommand* command = commandOf(line);
    return command != nullptr && command->action == onQuit;
}

LineResult runLine(XboardSession& session, const char* line) {
    if (const XboardCommand* command = commandOf(line)) {
        return command->action(session, line + std::strlen(command->word));
    }
    if (isBareMove(line)) onBareMove(session, line);
    return LineResult::Continue;
}

}  // namespace

LineResult handleXboardLine(XboardSession& session, const char* line) {
    logLineRead(XBOARD_READ_PREFIX, line);
    return runLine(session, line);
}

void xboardLoop() {
    g_board.setLogFile(g_logFile);
    std::signal(SIGINT, SIG_IGN);
    char line[LINE_BUFFER_SIZE];
    XboardSession session;
    InputReader input(STDIN_FILENO);
    session.input = &input;
    while (input.next(line)) {
        if (handleXboardLine(session, line) == LineResult::Quit) return;
    }
}
