#include "platform/input_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

struct InputSource::State {
    int descriptor;
};

// The bytes stay as sent: a carriage return is part of the line.
const bool InputSource::DROPS_CARRIAGE_RETURN_BEFORE_NEWLINE = false;

InputSource::InputSource(int descriptor) : m_state(new State{descriptor}) {}

InputSource::~InputSource() = default;

// A negative descriptor, which poll would pass over, reads at once as an error.
bool InputSource::waitForInput() {
    if (m_state->descriptor < 0) return true;
    pollfd request = {m_state->descriptor, POLLIN, 0};
    return poll(&request, 1, -1) > 0;
}

bool InputSource::inputWaiting() const {
    pollfd request = {m_state->descriptor, POLLIN, 0};
    return poll(&request, 1, 0) > 0 && request.revents != 0;
}

long InputSource::read(char* buffer, std::size_t size) {
    const ssize_t count = ::read(m_state->descriptor, buffer, size);
    if (count < 0 && errno == EINTR) return NOTHING_YET;
    return count < 0 ? 0 : static_cast<long>(count);
}
