#include "support/test_pipe.h"

#include <fcntl.h>
#include <io.h>

namespace {

// Room for the longest input a test writes before anything reads it.
constexpr unsigned PIPE_SIZE = 1 << 16;

}  // namespace

bool openTestPipe(int ends[2]) {
    return _pipe(ends, PIPE_SIZE, _O_BINARY) == 0;
}

long writeToPipe(int descriptor, const char* data, std::size_t size) {
    return _write(descriptor, data, static_cast<unsigned>(size));
}

void closePipeEnd(int descriptor) {
    _close(descriptor);
}
