/*
 * Hands each call straight to its POSIX namesake.
 */
#include "support/test_pipe.h"

#include <unistd.h>

bool openTestPipe(int ends[2]) {
    return pipe(ends) == 0;
}

long writeToPipe(int descriptor, const char* data, std::size_t size) {
    // Blocks while the pipe is full and unread.
    return static_cast<long>(write(descriptor, data, size));
}

void closePipeEnd(int descriptor) {
    close(descriptor);
}
