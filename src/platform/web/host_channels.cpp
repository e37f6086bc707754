#include "platform/web/host_channels.h"

#include <emscripten.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/standard_streams.h"
#include "platform/web/host.h"
#include "platform/web/host_channel.h"

namespace {

// Numbers the module's file system will not reach.
constexpr int FIRST_OPENED_CHANNEL = 1 << 20;

struct Channels {
    std::mutex mutex;
    std::map<int, std::shared_ptr<HostChannel>> open;
    int next = FIRST_OPENED_CHANNEL;
};

Channels& channels() {
    static Channels all;
    return all;
}

}  // namespace

std::shared_ptr<HostChannel> hostChannel(int channel) {
    Channels& all = channels();
    std::lock_guard<std::mutex> lock(all.mutex);
    auto found = all.open.find(channel);
    if (found != all.open.end()) return found->second;
    // Standard input is there from the start; a closed or unknown channel has ended.
    if (channel == STANDARD_INPUT_DESCRIPTOR) {
        auto input = std::make_shared<HostChannel>(quorvel_host_input_wanted);
        all.open.emplace(channel, input);
        return input;
    }
    auto ended = std::make_shared<HostChannel>();
    ended->end();
    return ended;
}

int openHostChannel() {
    Channels& all = channels();
    std::lock_guard<std::mutex> lock(all.mutex);
    const int channel = all.next++;
    all.open.emplace(channel, std::make_shared<HostChannel>());
    return channel;
}

void feedHostChannel(int channel, const char* bytes, std::size_t size) {
    hostChannel(channel)->feed(bytes, size);
}

void endHostChannel(int channel) {
    hostChannel(channel)->end();
}

void closeHostChannel(int channel) {
    Channels& all = channels();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.open.erase(channel);
}

// The loader's way in to standard input, on the host's thread: 1 when the loader
// should feed no more until quorvel_host_input_wanted.
extern "C" EMSCRIPTEN_KEEPALIVE int quorvel_host_input(const char* bytes, std::size_t size) {
    return hostChannel(STANDARD_INPUT_DESCRIPTOR)->feed(bytes, size) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void quorvel_host_input_end() {
    endHostChannel(STANDARD_INPUT_DESCRIPTOR);
}
