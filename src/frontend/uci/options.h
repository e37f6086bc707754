#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "frontend/uci/go.h"
#include "search/engine.h"
#include "search/transposition_table.h"

// The transposition table's size in MiB. 0 is no table.
constexpr uint32_t DEFAULT_HASH_MIB = TranspositionTable::DEFAULT_MIB;
constexpr uint32_t MAX_HASH_MIB = TranspositionTable::MAX_MIB;

// The settings a UCI interface can change that are the session's own, with the
// values it starts with. Threads, Hash and MultiPV are the engine's settings.
struct UciOptions {
    uint32_t depth = 41;  // the deepest depth played under a clock
    // The engine's threads and table size when the session began: the Threads and
    // Hash options' defaults.
    uint32_t startThreads = 1;
    uint32_t startHashMib = DEFAULT_HASH_MIB;
    // Whether the interface may send "go ponder": nothing to change for the engine,
    // which ponders whenever it is asked to, but interfaces offer pondering only to
    // engines that show the option.
    bool ponder = false;
    // The time kept back for the answer to reach the interface's clock.
    int64_t moveOverheadMs = DEFAULT_MOVE_OVERHEAD_MS;
    // Search by the engine's own rule, as in its xboard games, instead of the leaf
    // rule that interfaces' scores expect.
    bool classicSearch = false;
};

// The option lines of the reply to "uci", one per option, in table order, each
// spin's default, where the option is one of the engine's settings, the setting as
// the session began.
void sendOptionList(FILE* log, const UciOptions& options);

// The text after "setoption": "name N [value V]". Names follow the UCI rules: any
// letter case, and they may hold blanks. False with a reason when the option is
// unknown or the value is not one it takes; the options are then unchanged. True
// when it was set; `reason` is then empty, or says what the engine did instead when
// it could not do as asked (a table size the system refuses).
bool applySetOption(Engine& engine, UciOptions& options, std::string_view text,
                    std::string& reason);
