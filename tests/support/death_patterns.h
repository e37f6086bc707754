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
