/*
 * Plugs closed descriptors among 0 to 2 with the null device.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void prepareStandardStreams() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        const int flags = descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY;
        // Going upwards makes this the lowest free number, which open returns; any other result
        // ends the loop.
        if (open("/dev/null", flags) != descriptor) return;
    }
}
