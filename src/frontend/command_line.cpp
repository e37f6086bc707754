#include "frontend/command_line.h"

#include <cstdio>
#include <cstring>

#include "frontend/depth_text.h"

namespace {

constexpr const char* TITLE = "Quorvel; a lousy chess engine.\n";
constexpr const char* ATTRIBUTION = "by the Quorvel developers\n";
constexpr const char* FALLBACK_PROGRAM_NAME = "quorvel";

constexpr const char* SWITCH_LINES[] = {
    "-i         - interactive mode (console)\n",
    "-l         - log incoming protocol to log.txt\n",
    "-a         - have it automatically play itself\n",
    "-d <depth> - set the engine to search to <depth> ply\n",
    "-h         - this help screen\n",
};

void printHeading() {
    std::fputs("\n", stdout);
    std::fputs(TITLE, stdout);
    std::fputs(ATTRIBUTION, stdout);
    std::fputs("\n", stdout);
}

void printSwitchLines() {
    for (const char* line : SWITCH_LINES)
        std::fputs(line, stdout);
}

// The argument holding the depth after a `d`, and where reading goes on inside it.
struct Cursor {
    int argument;
    std::size_t position;
};

enum class LetterOutcome { Continue, Help, MissingDepth };

// One switch letter at the cursor; moves the cursor on as the letter demands. The
// letter after i, l or a is passed over; a d takes the next argument as the depth
// and goes on reading the letters of that argument from the position after its own.
LetterOutcome readLetter(int argc, const char* const* argv, Cursor& cursor,
                         StartupOptions& options) {
    switch (argv[cursor.argument][cursor.position]) {
        case 'h':
            return LetterOutcome::Help;
        case 'i':
            options.xboardMode = false;
            cursor.position += 2;
            break;
        case 'l':
            cursor.position += 2;
            break;
        case 'a':
            options.selfPlay = true;
            cursor.position += 2;
            break;
        case 'd':
            if (cursor.argument + 1 >= argc) return LetterOutcome::MissingDepth;
            ++cursor.argument;
            options.depth = parseDepthText(argv[cursor.argument]);
            cursor.position += 1;
            break;
        default:
            cursor.position += 1;
            break;
    }
    return LetterOutcome::Continue;
}

}  // namespace

void printBanner() {
    printHeading();
    std::fputs("restart engine with one one these switches:\n\n", stdout);
    printSwitchLines();
    std::fputs("\ntype 'quit' to exit\n", stdout);
}

void printUsage(const char* programName) {
    printHeading();
    std::printf("%s [-liadh]\n", programName);
    printSwitchLines();
    std::fputs("\n", stdout);
}

std::optional<int> readSwitches(int argc, const char* const* argv, StartupOptions& options) {
    const char* programName = argc > 0 && argv[0] ? argv[0] : FALLBACK_PROGRAM_NAME;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '\0' && argument[0] != '-') {
            printUsage(programName);
            return EXIT_USAGE_ERROR;
        }
        Cursor cursor{i, 1};
        while (cursor.position < std::strlen(argv[cursor.argument])) {
            switch (readLetter(argc, argv, cursor, options)) {
                case LetterOutcome::Help:
                    printUsage(programName);
                    return EXIT_AFTER_HELP;
                case LetterOutcome::MissingDepth:
                    printUsage(programName);
                    return EXIT_USAGE_ERROR;
                case LetterOutcome::Continue:
                    break;
            }
        }
        i = cursor.argument;
    }
    return std::nullopt;
}
