#include "support/test_pipe.h"

#include "platform/web/host_channels.h"

namespace {

// The write end's number is the channel's moved by this much, so that either end
// can be closed on its own.
constexpr int WRITE_END_OFFSET = 1 << 24;

}  // namespace

// The web's input source reads the host's channels, so the pipe is a channel.
bool openTestPipe(int ends[2]) {
    ends[0] = openHostChannel();
    ends[1] = ends[0] + WRITE_END_OFFSET;
    return true;
}

long writeToPipe(int descriptor, const char* data, std::size_t size) {
    feedHostChannel(descriptor - WRITE_END_OFFSET, data, size);
    return static_cast<long>(size);
}

void closePipeEnd(int descriptor) {
    if (descriptor >= WRITE_END_OFFSET) {
        endHostChannel(descriptor - WRITE_END_OFFSET);
    } else {
        closeHostChannel(descriptor);
    }
}
