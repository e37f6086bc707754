#include "frontend/input_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace {

using StoredPiece = std::array<char, LINE_BUFFER_SIZE>;

// What fgets leaves in its buffer: the characters read and a terminator.
constexpr std::size_t PIECE_CAPACITY = LINE_BUFFER_SIZE - 1;

// One read(2) takes whatever the interface has sent, up to this much.
constexpr std::size_t READ_CHUNK_SIZE = 4096;

// True when a read of the descriptor would not wait: data, the writer's end, an error.
bool inputWaiting(int descriptor) {
    pollfd request = {descriptor, POLLIN, 0};
    return poll(&request, 1, 0) > 0 && request.revents != 0;
}

// Waits until a read of the descriptor would not wait. False when interrupted. A
// negative descriptor, which poll would pass over, reads at once as an error.
bool waitForInput(int descriptor) {
    if (descriptor < 0) return true;
    pollfd request = {descriptor, POLLIN, 0};
    return poll(&request, 1, -1) > 0;
}

}  // namespace

struct InputReader::State {
    explicit State(int readFrom) : descriptor(readFrom) {}

    // A complete piece goes to the hook, or to the queue if the hook leaves it.
    void deliver(const StoredPiece& piece) {
        if (closed) return;
        const Arrival verdict = hook ? hook(piece.data()) : Arrival::Leave;
        if (verdict == Arrival::Consume) return;
        queue.push_back(piece);
        closed = verdict == Arrival::EndAfter;
    }

    // Nothing more will be queued.
    bool finished() const { return ended || closed; }

    const int descriptor;
    std::mutex mutex;
    std::condition_variable changed;  // a read was taken in, or the end reached
    std::deque<StoredPiece> queue;
    ArrivalHook hook;
    bool ended = false;   // the descriptor is read to its end, or failed
    bool closed = false;  // a hook ended the input after a piece
    unsigned long readsTaken = 0;
};

InputReader::InputReader(int descriptor)
    : m_state(std::make_shared<State>(descriptor)),
      m_thread([state = m_state] { readUntilEnd(state); }) {}

InputReader::~InputReader() {
    clearArrivalHook();
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ended = m_state->ended;
    }
    // A read cannot be called off; the thread keeps its own share of the state.
    if (ended) {
        m_thread.join();
    } else {
        m_thread.detach();
    }
}

void InputReader::readUntilEnd(const std::shared_ptr<State>& state) {
    StoredPiece piece{};
    std::size_t length = 0;
    char chunk[READ_CHUNK_SIZE];
    for (;;) {
        // Input leaves the descriptor only under the lock, so whoever holds the lock
        // and finds nothing waiting knows that everything sent so far is delivered. Only
        // this thread reads, so a read after a wait that found input does not wait.
        if (!waitForInput(state->descriptor)) continue;
        std::lock_guard<std::mutex> lock(state->mutex);
        const ssize_t count = read(state->descriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            if (length > 0) state->deliver(piece);
            state->ended = true;
            if (state->hook && !state->closed) state->hook(nullptr);
        }
        for (ssize_t index = 0; index < count; ++index) {
            piece[length++] = chunk[index];
            if (chunk[index] == '\n' || length == PIECE_CAPACITY) {
                piece[length] = '\0';
                state->deliver(piece);
                length = 0;
            }
        }
        piece[length] = '\0';
        ++state->readsTaken;
        state->changed.notify_all();
        if (state->ended) return;
    }
}

bool InputReader::next(InputPiece& piece) {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return !m_state->queue.empty() || m_state->finished(); });
    if (m_state->queue.empty()) return false;
    const StoredPiece& first = m_state->queue.front();
    std::copy(first.begin(), first.end(), piece);
    m_state->queue.pop_front();
    return true;
}

void InputReader::setArrivalHook(ArrivalHook hook, Backlog backlog) {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    while (!m_state->finished() && inputWaiting(m_state->descriptor)) {
        const unsigned long seen = m_state->readsTaken;
        m_state->changed.wait(
            lock, [this, seen] { return m_state->readsTaken != seen || m_state->ended; });
    }
    m_state->hook = std::move(hook);
    if (backlog == Backlog::Keep) return;
    std::deque<StoredPiece> waiting;
    waiting.swap(m_state->queue);
    for (const StoredPiece& piece : waiting)
        m_state->deliver(piece);
    if (m_state->ended && !m_state->closed) m_state->hook(nullptr);
}

void InputReader::clearArrivalHook() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->hook = nullptr;
}
