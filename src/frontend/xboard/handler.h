#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "board/position_setup.h"
#include "frontend/input_reader.h"
#include "frontend/line_result.h"
#include "frontend/xboard/analysis.h"
#include "search/engine.h"

// The protocol handler's state between lines.
struct XboardSession {
    explicit XboardSession(Engine& playing) : engine(playing) {}
    Engine& engine;
    bool forceMode = false;  // the engine makes no move of its own until "go"
    // Between "edit" and ".": the position being set up. Its lines are subcommands.
    std::optional<setup::EditMode> edit;
    bool post = false;  // thinking lines go to standard output as well as to the log
    // Analyze mode: the engine searches the position but plays no move of its own;
    // moves are made as in force mode.
    bool analyzing = false;
    // The position changed, or its analysis was cut short, since it was last analysed
    // to the end.
    bool analysisDue = false;
    AnalysisStatus analysis;
    // The last set-up was refused: the interface's position is not the board's, so
    // every move is refused until a new game or set-up.
    bool positionRefused = false;
    // The loop's input, watched during searches for "quit" and the end of input;
    // null when the handler is fed line by line.
    InputReader* input = nullptr;
    std::atomic<bool> quitHeard{false};
};

constexpr const char* ENGINE_NAME = "quorvel v0.42 KZ";

// Handles one line as the loop reads it (at most 127 characters, its newline
// included when it had one): logs it, then carries out the command it starts with,
// or takes it as a bare move. A quit line or the end of input during the engine's
// search stops it (see quit_watch.h): no move, no reply.
LineResult handleXboardLine(XboardSession& session, const char* line);

// Reads and handles lines until "quit" or the end of input; in analyze mode it
// analyses whenever no line is waiting. The caller has pointed
// the engine's thinking at the protocol log and ignores SIGINT, which interfaces
// send freely (protocol_choice.cpp).
void xboardLoop(XboardSession& session, InputReader& input);
