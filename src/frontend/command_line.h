#pragma once

#include <cstdint>
#include <optional>

// What the switches ask for.
struct StartupOptions {
    bool xboardMode = true;  // -i clears it: the console instead of the protocol
    bool selfPlay = false;   // -a: the engine plays both sides
    int32_t depth = 4;       // -d <depth>
};

// Exit codes of a start that ends while the switches are read.
constexpr int EXIT_AFTER_HELP = 0;
constexpr int EXIT_USAGE_ERROR = 1;

void printBanner();
void printUsage(const char* programName);

// Reads the arguments after the program name into `options`. When an argument ends
// the start (help, or a usage error) the usage block has been printed and the result
// is the exit code; otherwise the result is empty.
std::optional<int> readSwitches(int argc, const char* const* argv, StartupOptions& options);
