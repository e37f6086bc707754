#pragma once

#include <cstddef>

// Folds each "\r\n" of a byte stream into "\n", the stream arriving in reads of any
// size, split anywhere. Plain code: the Windows input source folds with it, and it
// is tested everywhere.
//
// A carriage return that ends a read is held back, since only the next read shows
// whether a newline follows; it goes out at the front of the next read's bytes, or
// at the end of the input. So one read's output may be one byte longer than its
// input, and the output buffer is a separate one with room for that byte.
class CrlfFolding {
  public:
    // The room an output needs beyond the bytes given: the held carriage return.
    static constexpr std::size_t MOST_ADDED = 1;

    // Folds the `length` bytes read at `input` into `output`, which holds at least
    // length + MOST_ADDED bytes and does not overlap `input`. Returns the number of
    // bytes put there.
    std::size_t fold(const char* input, std::size_t length, char* output);

    // At the end of the input: the carriage return held back, if any, into
    // `output` (room for MOST_ADDED). Returns the number of bytes put there.
    std::size_t finish(char* output);

  private:
    bool m_carriageReturnHeld = false;
};
