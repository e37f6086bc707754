#pragma once

#include <cstddef>

// An anonymous pipe as the system's C library gives it, for tests that feed a reader
// through a real pipe: descriptors that read(2) on POSIX and the C runtime of
// Windows understand alike.

// Opens a pipe: ends[0] reads, ends[1] writes. False when the system refuses.
bool openTestPipe(int ends[2]);

// Writes all of `data`; the count written, or -1 on an error.
long writeToPipe(int descriptor, const char* data, std::size_t size);

void closePipeEnd(int descriptor);
