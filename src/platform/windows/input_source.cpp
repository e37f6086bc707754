#include "platform/input_source.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace {

// One blocking read takes whatever the interface has sent, up to this much.
constexpr std::size_t STORE_SIZE = 4096;

}  // namespace

// A pipe offers nothing to wait on but a read, and on a handle opened for
// synchronous reads even a look into the pipe from another thread waits until that
// read ends. So the reading thread alone talks to the system: its wait is a blocking
// read into a store, which the next read hands out, and what that thread knows to
// be there it tells others through one flag. Whether more has arrived after a read
// it learns by a look into the pipe where the system allows one (Wine's pipes do
// not); input it cannot see yet counts as arriving after whoever asks just then.
struct InputSource::State {
    explicit State(int descriptor)
        : handle(descriptor < 0 ? INVALID_HANDLE_VALUE
                                : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))),
          type(handle == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(handle)) {}

    // True when a read would not wait, as far as a look into the pipe tells.
    bool pipeReadable() const {
        DWORD available = 0;
        if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
        return GetLastError() == ERROR_BROKEN_PIPE;
    }

    // Drops each carriage return that stands before a newline, also across reads;
    // at the end of input one that came last is handed out after all.
    std::size_t withoutCarriageReturns(char* buffer, std::size_t length) {
        std::size_t kept = 0;
        for (std::size_t index = 0; index < length; ++index) {
            const char byte = buffer[index];
            if (carriageReturnHeld && byte != '\n') buffer[kept++] = '\r';
            carriageReturnHeld = byte == '\r';
            if (!carriageReturnHeld) buffer[kept++] = byte;
        }
        if (ended && stored == 0 && carriageReturnHeld) {
            buffer[kept++] = '\r';
            carriageReturnHeld = false;
        }
        return kept;
    }

    const HANDLE handle;
    const DWORD type;
    std::array<char, STORE_SIZE> store{};
    std::size_t first = 0;            // where the bytes not handed out begin
    std::size_t stored = 0;           // how many there are
    bool ended = false;               // the end of input or an error was met
    bool carriageReturnHeld = false;  // the last byte read was one, its fate open
    std::atomic<bool> known{false};   // the reading thread knows of input not read
};

InputSource::InputSource(int descriptor) : m_state(new State(descriptor)) {}

InputSource::~InputSource() = default;

bool InputSource::waitForInput() {
    State& state = *m_state;
    if (state.stored > 0 || state.ended) return true;
    DWORD count = 0;
    const bool read = state.type != FILE_TYPE_UNKNOWN &&
                      ReadFile(state.handle, state.store.data(), STORE_SIZE, &count, nullptr);
    // A pipe passes a writer's empty write on as an empty read; anything else ends.
    if (read && count == 0 && state.type == FILE_TYPE_PIPE) return false;
    state.first = 0;
    state.stored = read ? count : 0;
    state.ended = state.stored == 0;
    state.known.store(true);
    return true;
}

bool InputSource::inputWaiting() const {
    return m_state->type == FILE_TYPE_DISK || m_state->known.load();
}

long InputSource::read(char* buffer, std::size_t size) {
    State& state = *m_state;
    const std::size_t length = std::min(size, state.stored);
    std::copy_n(state.store.data() + state.first, length, buffer);
    state.first += length;
    state.stored -= length;
    state.known.store(state.ended || state.stored > 0 ||
                      (state.type == FILE_TYPE_PIPE && state.pipeReadable()));
    const std::size_t kept = state.withoutCarriageReturns(buffer, length);
    if (kept == 0 && !state.ended) return NOTHING_YET;
    return static_cast<long>(kept);
}
