#include "platform/input_source.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/crlf_folding.h"

namespace {

// One read takes whatever the interface has sent, up to this much.
constexpr std::size_t STORE_SIZE = 4096;

// How long the reading thread sleeps between looks into an empty pipe.
constexpr DWORD PIPE_LOOK_INTERVAL_MS = 5;

enum class PipeLook { Holds, Empty, Gone, Unsupported };

}  // namespace

// Windows has no wait for a pipe that leaves its bytes in it, and on a handle opened
// for synchronous reads a look into the pipe from another thread waits for a read
// that is blocked in it. So while the pipe can be looked into, the reading thread
// looks at short intervals and reads only what is there, and any thread may look:
// input sent before a look is seen by it, as poll(2) sees it. Where the pipe cannot
// be looked into (Wine's pipes from the host), as for the console, the wait is a
// blocking read into a store that the next read hands out, and the reading thread
// tells others what it holds through one flag; input it has not had back from the
// system yet counts as arriving after whoever asks just then.
struct InputSource::State {
    explicit State(int descriptor)
        : handle(descriptor < 0 ? INVALID_HANDLE_VALUE
                                : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))),
          type(handle == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(handle)),
          lookable(type == FILE_TYPE_PIPE) {}

    PipeLook look(DWORD& available) const {
        available = 0;
        if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr))
            return available > 0 ? PipeLook::Holds : PipeLook::Empty;
        return GetLastError() == ERROR_NOT_SUPPORTED ? PipeLook::Unsupported : PipeLook::Gone;
    }

    // Reads what is there without waiting, after a look or from a file on a disk.
    std::size_t readDirectly(char* buffer, std::size_t size) {
        DWORD wanted = static_cast<DWORD>(size);
        if (type == FILE_TYPE_PIPE) {
            DWORD available = 0;
            if (look(available) != PipeLook::Holds) {
                ended = true;
                return 0;
            }
            wanted = std::min(wanted, available);
        }
        DWORD count = 0;
        ended = !ReadFile(handle, buffer, wanted, &count, nullptr) || count == 0;
        return count;
    }

    // Hands out what the blocking wait stored.
    std::size_t handOut(char* buffer, std::size_t size) {
        const std::size_t length = std::min(size, stored);
        std::copy_n(store.data() + first, length, buffer);
        first += length;
        stored -= length;
        known.store(ended || stored > 0);
        return length;
    }

    const HANDLE handle;
    const DWORD type;
    std::atomic<bool> lookable;  // a pipe that PeekNamedPipe can look into
    std::array<char, STORE_SIZE> store{};
    std::size_t first = 0;           // where the stored bytes not handed out begin
    std::size_t stored = 0;          // how many there are
    bool ended = false;              // the end of input or an error was met
    CrlfFolding folding;             // "\r\n" to "\n", across reads
    std::atomic<bool> known{false};  // the blocking wait holds input not handed out
};

// Windows interfaces may end their lines with "\r\n".
const bool InputSource::DROPS_CARRIAGE_RETURN_BEFORE_NEWLINE = true;

InputSource::InputSource(int descriptor) : m_state(new State(descriptor)) {}

InputSource::~InputSource() = default;

bool InputSource::waitForInput() {
    State& state = *m_state;
    if (state.stored > 0 || state.ended || state.type == FILE_TYPE_DISK) return true;
    if (state.lookable.load()) {
        DWORD available = 0;
        switch (state.look(available)) {
            case PipeLook::Holds:
            case PipeLook::Gone:
                return true;
            case PipeLook::Empty:
                Sleep(PIPE_LOOK_INTERVAL_MS);
                return false;
            case PipeLook::Unsupported:
                state.lookable.store(false);
                break;
        }
    }
    DWORD count = 0;
    const bool read = state.type != FILE_TYPE_UNKNOWN &&
                      ReadFile(state.handle, state.store.data(), STORE_SIZE, &count, nullptr);
    // Pipes that cannot be looked into are the host's (Wine's), which end as files do.
    state.first = 0;
    state.stored = read ? count : 0;
    state.ended = state.stored == 0;
    state.known.store(true);
    return true;
}

bool InputSource::inputWaiting() const {
    const State& state = *m_state;
    if (state.type == FILE_TYPE_DISK) return true;
    DWORD available = 0;
    const PipeLook seen = state.lookable.load() ? state.look(available) : PipeLook::Unsupported;
    if (seen != PipeLook::Unsupported) return seen != PipeLook::Empty;
    return state.known.load();
}

// The bytes are read apart from `buffer` and folded into it, leaving room for the
// carriage return a fold may give back from the read before.
long InputSource::read(char* buffer, std::size_t size) {
    State& state = *m_state;
    char raw[STORE_SIZE];
    const std::size_t room = std::min(size - CrlfFolding::MOST_ADDED, STORE_SIZE);
    std::size_t length = 0;
    if (state.stored > 0) {
        length = state.handOut(raw, room);
    } else if (!state.ended && (state.type == FILE_TYPE_DISK || state.lookable.load())) {
        length = state.readDirectly(raw, room);
    }
    std::size_t kept = state.folding.fold(raw, length, buffer);
    // A carriage return that came last is handed out after all.
    if (state.ended && state.stored == 0) kept += state.folding.finish(buffer + kept);
    if (kept == 0 && !state.ended) return NOTHING_YET;
    return static_cast<long>(kept);
}
