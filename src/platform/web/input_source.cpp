#include "platform/input_source.h"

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

bool InputSource::inputWaiting() const {
    return m_state->channel->inputWaiting();
}

long InputSource::read(char* buffer, std::size_t size) {
    return m_state->channel->read(buffer, size, NOTHING_YET);
}
