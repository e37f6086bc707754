#include "frontend/uci/options.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>

#include "frontend/hash_size.h"
#include "frontend/line_words.h"
#include "frontend/uci/output.h"
#include "search/search_threads.h"

namespace {

enum class OptionType { Spin, Check, Button };

struct UciOption {
    const char* name;
    OptionType type;
    // Spin: the range and the default. Check: the default as 0 or 1. Button: unused.
    long long min;
    long long max;
    long long byDefault;
    // The value read (a check's as 0 or 1; a button's is 0). What the engine could
    // not do as asked, it does as near as it can and says in `note`.
    void (*set)(Engine& engine, UciOptions& options, long long value, std::string& note);
};

// The threads the machine has, or more when the environment asked for more.
long long mostThreads(uint32_t startThreads) {
    const long long hardware = std::thread::hardware_concurrency();
    return std::clamp<long long>(std::max<long long>(hardware, startThreads), 1,
                                 MAX_SEARCH_THREADS);
}

// A reserve beyond ten seconds is no interface's delay.
constexpr long long MAX_MOVE_OVERHEAD_MS = 10000;

constexpr std::size_t OPTION_COUNT = 8;

// In the order the reply to "uci" lists them. The thread count and the table size
// are the engine's own settings, so their defaults show what they were when the
// session began (the environment may have set them): an interface that sends every
// option at its default then changes neither.
std::array<UciOption, OPTION_COUNT> uciOptions(const UciOptions& session) {
    const long long most = mostThreads(session.startThreads);
    return {{
        {"MultiPV", OptionType::Spin, 1, BEST_LINE_COUNT, 1,
         [](Engine& e, UciOptions&, long long value, std::string&) {
             e.setMultiPv(static_cast<uint32_t>(value));
         }},
        {"Threads", OptionType::Spin, 1, most, std::clamp<long long>(session.startThreads, 1, most),
         [](Engine& e, UciOptions&, long long value, std::string& note) {
             const auto asked = static_cast<uint32_t>(value);
             e.setThreads(asked);
             if (e.threads() < asked) note = threadsRefusedNote(e.threads(), asked);
         }},
        {"Depth", OptionType::Spin, 1, MAX_DEPTH, MAX_DEPTH,
         [](Engine&, UciOptions& o, long long value, std::string&) {
             o.depth = static_cast<uint32_t>(value);
         }},
        {"Hash", OptionType::Spin, 0, MAX_HASH_MIB, session.startHashMib,
         [](Engine& e, UciOptions&, long long value, std::string& note) {
             sizeHashTable(e, "Hash", static_cast<uint32_t>(value), note);
         }},
        {"Clear Hash", OptionType::Button, 0, 0, 0,
         [](Engine& e, UciOptions&, long long, std::string&) { e.clearHash(); }},
        {"Ponder", OptionType::Check, 0, 1, 0,
         [](Engine&, UciOptions& o, long long value, std::string&) { o.ponder = value != 0; }},
        {"Move Overhead", OptionType::Spin, 0, MAX_MOVE_OVERHEAD_MS, DEFAULT_MOVE_OVERHEAD_MS,
         [](Engine&, UciOptions& o, long long value, std::string&) { o.moveOverheadMs = value; }},
        {"Classic Search", OptionType::Check, 0, 1, 0,
         [](Engine&, UciOptions& o, long long value, std::string&) {
             o.classicSearch = value != 0;
         }},
    }};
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

void sendOptionList(FILE* log, const UciOptions& options) {
    for (const UciOption& option : uciOptions(options)) {
        switch (option.type) {
            case OptionType::Spin:
                sendUciFormatted(log, "option name %s type spin default %lld min %lld max %lld",
                                 option.name, option.byDefault, option.min, option.max);
                break;
            case OptionType::Check:
                sendUciFormatted(log, "option name %s type check default %s", option.name,
                                 option.byDefault != 0 ? "true" : "false");
                break;
            case OptionType::Button:
                sendUciFormatted(log, "option name %s type button", option.name);
                break;
        }
    }
}

namespace {

// The value as the option takes it, or false with the reason.
bool readValue(const UciOption& option, std::string_view value, long long& number,
               std::string& reason) {
    char text[UCI_REPLY_SIZE];
    switch (option.type) {
        case OptionType::Spin:
            if (parseLineInteger(value, option.min, option.max, number)) return true;
            std::snprintf(text, sizeof text, "option %s takes a value from %lld to %lld",
                          option.name, option.min, option.max);
            break;
        case OptionType::Check:
            if (sameName(value, "true") || sameName(value, "false")) {
                number = sameName(value, "true") ? 1 : 0;
                return true;
            }
            std::snprintf(text, sizeof text, "option %s takes true or false", option.name);
            break;
        case OptionType::Button:
            if (value.empty()) return true;
            std::snprintf(text, sizeof text, "option %s takes no value", option.name);
            break;
    }
    reason = text;
    return false;
}

}  // namespace

bool applySetOption(Engine& engine, UciOptions& options, std::string_view text,
                    std::string& reason) {
    LineWords words(text);
    std::string_view word;
    if (!words.next(word) || word != "name") {
        reason = "setoption needs: name <option> value <value>";
        return false;
    }
    std::string name;
    std::string_view value;
    splitNameAndValue(words, name, value);
    for (const UciOption& option : uciOptions(options)) {
        if (!sameName(name, option.name)) continue;
        long long number = 0;
        if (!readValue(option, value, number, reason)) return false;
        option.set(engine, options, number, reason);
        return true;
    }
    reason = "unknown option: " + name;
    return false;
}
