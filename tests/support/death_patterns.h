#pragma once

#include <gtest/gtest.h>

#include <string>

// A line number in a death test's expected message, in the syntax of GoogleTest's
// regular expressions where it runs: POSIX extended ones, or its own simple ones
// (on Windows), which know no bracketed classes.
#if GTEST_USES_SIMPLE_RE
inline const std::string LINE_NUMBER = "\\d+";
#else
inline const std::string LINE_NUMBER = "[0-9]+";
#endif

// The end of a death test's expected message. Under qemu-user (the tests of the ARM
// cross build) the emulator reports the abort in a line of its own after the
// program's; the program's own lines are matched as exactly as anywhere else.
#if GTEST_USES_SIMPLE_RE
inline const std::string MESSAGE_END = "\n$";
#else
inline const std::string MESSAGE_END = "\n(qemu: uncaught target signal [^\n]*\n)?$";
#endif
