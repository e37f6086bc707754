#include "frontend/uci/options.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>

#include "board/chessboard.h"
#include "frontend/line_words.h"
#include "frontend/uci/output.h"
#include "search/search_threads.h"

namespace {

struct SpinOption {
    const char* name;
    long long min;
    long long max;
    long long byDefault;
    void (*set)(UciOptions& options, long long value);
};

// The threads the machine has, or more when the environment asks for more.
long long mostThreads() {
    const long long hardware = std::thread::hardware_concurrency();
    return std::clamp<long long>(std::max<long long>(hardware, searchThreads()), 1,
                                 MAX_SEARCH_THREADS);
}

// In the order the reply to "uci" lists them. The thread count is the engine's own
// setting, so the default shows what it is now (the environment may have set it).
const std::array<SpinOption, 3>& spinOptions() {
    static const std::array<SpinOption, 3> options = {{
        {"MultiPV", 1, BEST_LINE_COUNT, 1,
         [](UciOptions& o, long long value) { o.multiPv = static_cast<uint32_t>(value); }},
        {"Threads", 1, mostThreads(), std::clamp<long long>(searchThreads(), 1, mostThreads()),
         [](UciOptions&, long long value) { setSearchThreads(static_cast<uint32_t>(value)); }},
        {"Depth", 1, MAX_DEPTH, MAX_DEPTH,
         [](UciOptions& o, long long value) { o.depth = static_cast<uint32_t>(value); }},
    }};
    return options;
}

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view given, std::string_view name) {
    if (given.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (lowerCase(given[i]) != lowerCase(name[i])) return false;
    }
    return true;
}

// The words between "name" and "value", joined by single blanks, as the interface
// shows them; the value is the rest of the line.
void splitNameAndValue(LineWords& words, std::string& name, std::string_view& value) {
    std::string_view word;
    while (words.next(word)) {
        if (word == "value") break;
        if (!name.empty()) name += ' ';
        name.append(word);
    }
    value = words.rest();
}

}  // namespace

void sendOptionList() {
    for (const SpinOption& option : spinOptions()) {
        sendUciFormatted("option name %s type spin default %lld min %lld max %lld", option.name,
                         option.byDefault, option.min, option.max);
    }
}

bool applySetOption(UciOptions& options, std::string_view text, std::string& reason) {
    LineWords words(text);
    std::string_view word;
    if (!words.next(word) || word != "name") {
        reason = "setoption needs: name <option> value <value>";
        return false;
    }
    std::string name;
    std::string_view value;
    splitNameAndValue(words, name, value);
    for (const SpinOption& option : spinOptions()) {
        if (!sameName(name, option.name)) continue;
        long long number = 0;
        if (!parseLineInteger(value, option.min, option.max, number)) {
            char text[UCI_REPLY_SIZE];
            std::snprintf(text, sizeof text, "option %s takes a value from %lld to %lld",
                          option.name, option.min, option.max);
            reason = text;
            return false;
        }
        option.set(options, number);
        return true;
    }
    reason = "unknown option: " + name;
    return false;
}
