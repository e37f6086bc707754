#pragma once

#include <cstddef>

// One read from the interface: at most 127 characters up to and including a
// newline, and the terminator. Longer input lines arrive as several reads.
constexpr int LINE_BUFFER_SIZE = 128;

// A reply is formatted into a buffer of the same size, so at most 127 characters
// of it go out.
constexpr std::size_t REPLY_BUFFER_SIZE = 128;

// The longest UCI line the loop reads; longer ones are refused: no interface sends
// one, and the engine keeps bounds.
constexpr std::size_t MAX_UCI_LINE = 1 << 16;

// Standard input and output are line buffered through a buffer of this size.
constexpr std::size_t STDIO_BUFFER_SIZE = 512;
