#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/uci/go.h"

// The transposition cache's size in MiB. 0 is no cache. At most 16 GiB: 2^34 bytes,
// so that even entries of 8 bytes stay below 2^31 and any 32-bit count of them or
// 64-bit count of bytes holds the size without overflowing.
constexpr uint32_t DEFAULT_HASH_MIB = 64;
constexpr uint32_t MAX_HASH_MIB = 16384;

// The settings a UCI interface can change, with the values the engine starts with.
struct UciOptions {
    uint32_t multiPv = 1;  // best lines shown per depth
    uint32_t depth = 41;   // the deepest depth played under a clock
    // What the Hash option asks the transposition cache to take; read where the
    // cache is sized. The search's results never depend on it.
    uint32_t hashMiB = DEFAULT_HASH_MIB;
    // Whether the interface may send "go ponder": nothing to change for the engine,
    // which ponders whenever it is asked to, but interfaces offer pondering only to
    // engines that show the option.
    bool ponder = false;
    // The time kept back for the answer to reach the interface's clock.
    int64_t moveOverheadMs = DEFAULT_MOVE_OVERHEAD_MS;
};

// What the Clear Hash button does: empties the transposition cache, so that the
// next search starts from none of the earlier ones. The engine keeps no cache yet,
// so there is nothing to empty.
void clearHash(UciOptions& options);

// The option lines of the reply to "uci", one per option, in table order.
void sendOptionList();

// The text after "setoption": "name N [value V]". Names follow the UCI rules: any
// letter case, and they may hold blanks. False with a reason when the option is
// unknown or the value is not one it takes; the options are then unchanged.
bool applySetOption(UciOptions& options, std::string_view text, std::string& reason);
