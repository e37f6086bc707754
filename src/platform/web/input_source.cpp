#include "platform/input_source.h"

#include <emscripten.h>

#include "platform/web/host_channel.h"

// Every descriptor is a channel of the host's (host_channels.h): the module's own
// file system has no wait for input, nor an end to a pipe.
struct InputSource::State {
    std::shared_ptr<HostChannel> channel;
};

// The bytes stay as sent: a carriage return is part of the line.
const bool InputSource::DROPS_CARRIAGE_RETURN_BEFORE_NEWLINE = false;

InputSource::InputSource(int descriptor) : m_state(new State{hostChannel(descriptor)}) {}

InputSource::~InputSource() = default;

bool InputSource::waitForInput() {
    m_state->channel->wait();
    return true;
}

#ifdef QUORVEL_THREADS_TAKE_TURNS
// Where the threads take turns on the host's one thread, the host hands on what it has
// read (the end of a pipe, for one) only in its event loop, which does not run while
// the engine's threads do. So before nothing counts as waiting, the host has a moment
// to hand it on, as a native reader would find it waiting.
constexpr unsigned HOST_DELIVERY_MS = 1;

bool InputSource::inputWaiting() const {
    if (!m_state->channel->inputWaiting()) emscripten_sleep(HOST_DELIVERY_MS);
    return m_state->channel->inputWaiting();
}
#else
bool InputSource::inputWaiting() const {
    return m_state->channel->inputWaiting();
}
#endif

long InputSource::read(char* buffer, std::size_t size) {
    return m_state->channel->read(buffer, size, NOTHING_YET);
}
