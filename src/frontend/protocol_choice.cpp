/*
 * Reads lines until the first one that is not blank picks a protocol, then hands that protocol's
 * loop the rest of the input.
 */
#include "frontend/protocol_choice.h"

#include <string_view>

#include "frontend/input_reader.h"
#include "frontend/line_words.h"
#include "frontend/uci/handler.h"
#include "frontend/xboard/handler.h"
#include "platform/stop_requests.h"

bool isBlankLine(const char* line) {
    return LineWords(line).atEnd();
}

bool selectsUci(const char* line) {
    // The whole rest of the line is compared, so "uci" followed by another word does not select
    // UCI.
    return LineWords(line).rest() == "uci";
}

void protocolLoop(Engine& engine, InputReader& input) {
    // Under a protocol the diagnostics and the thinking go to the log.
    engine.setLogFile(engine.log());
    ignoreInterrupts();
    InputPiece line;
    XboardSession session(engine);
    session.input = &input;
    while (input.next(line)) {
        if (isBlankLine(line)) {
            handleXboardLine(session, line);
            continue;
        }
        if (selectsUci(line)) {
            uciLoop(engine, input, line);
            return;
        }
        // This line is already taken from the input, so it is handled here before xboardLoop reads
        // on.
        if (handleXboardLine(session, line) == LineResult::Quit) return;
        xboardLoop(session, input);
        return;
    }
}
