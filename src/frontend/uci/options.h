#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The settings a UCI interface can change, with the values the engine starts with.
struct UciOptions {
    uint32_t multiPv = 1;  // best lines shown per depth
    uint32_t depth = 41;   // the deepest depth played under a clock
};

// The option lines of the reply to "uci", one per option, in table order.
void sendOptionList();

// The text after "setoption": "name N [value V]". Names follow the UCI rules: any
// letter case, and they may hold blanks. False with a reason when the option is
// unknown or the value is not one it takes; the options are then unchanged.
bool applySetOption(UciOptions& options, std::string_view text, std::string& reason);
