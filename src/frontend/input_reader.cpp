#include "frontend/input_reader.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/input_source.h"

namespace {

// The bytes read and a terminator after them; NUL bytes among them count.
struct StoredPiece {
    std::array<char, LINE_BUFFER_SIZE> text{};
    std::size_t length = 0;
};

// What fgets leaves in its buffer: the characters read and a terminator.
constexpr std::size_t PIECE_CAPACITY = LINE_BUFFER_SIZE - 1;

// One read takes whatever the interface has sent, up to this much.
constexpr std::size_t READ_CHUNK_SIZE = 4096;

// The queue holds more than the longest UCI line the loop reads, so that a search's
// hook sees that line whole.
static_assert(MAX_QUEUED_PIECES * PIECE_CAPACITY > MAX_UCI_LINE,
              "a UCI line the loop may read fits in the queue");

}  // namespace

struct InputReader::State {
    explicit State(int readFrom) : source(readFrom) {}

    // A complete piece goes to the hook, or to the queue if the hook leaves it.
    void deliver(const StoredPiece& piece) {
        if (closed) return;
        if (!hear(piece)) return;
        queue.push_back(piece);
        if (full() && whenFull) whenFull();
    }

    // The hook's verdict on a piece: true when it stays queued, after the pieces held
    // for it, which `placeHeld` puts in their place.
    template <typename PlaceHeld>
    bool hear(const StoredPiece& piece, PlaceHeld placeHeld) {
        const Arrival verdict = hook ? hook(piece.text.data(), piece.length) : Arrival::Leave;
        if (verdict == Arrival::Hold) {
            held.push_back(piece);
            return false;
        }
        if (verdict == Arrival::Consume) {
            held.clear();
            return false;
        }
        placeHeld();
        closed = verdict == Arrival::EndAfter;
        if (verdict == Arrival::LeaveRest) hook = nullptr;
        return true;
    }
    bool hear(const StoredPiece& piece) {
        return hear(piece, [this] { queueHeld(); });
    }

    // The queued pieces, from the first, until the hook leaves the rest. They are
    // heard where they are: what stays is moved only to close the gap of one taken or
    // held, and what the hook has not heard is not touched, so that a hook installed
    // after each piece the loop takes costs what it hears, not the whole queue.
    void offerQueue() {
        std::size_t kept = 0;  // the pieces before it stay queued
        std::size_t heard = 0;
        while (hook && !closed && heard < queue.size()) {
            const std::size_t at = heard++;
            const bool stays = hear(queue[at], [this, &kept] {
                for (StoredPiece& piece : held)
                    queue[kept++] = piece;
                held.clear();
            });
            if (!stays) continue;
            if (kept != at) queue[kept] = queue[at];
            if (++kept >= MAX_QUEUED_PIECES && whenFull) whenFull();
        }
        const auto gap = queue.begin() + static_cast<std::ptrdiff_t>(kept);
        queue.erase(gap, closed ? queue.end() : gap + static_cast<std::ptrdiff_t>(heard - kept));
    }

    // The pieces held go on to the loop, as they came.
    void queueHeld() {
        queue.insert(queue.end(), held.begin(), held.end());
        held.clear();
    }

    // Nothing more will be queued.
    bool finished() const { return ended || closed; }
    // The reader waits for the loop before it reads again.
    bool full() const { return queue.size() >= MAX_QUEUED_PIECES; }

    InputSource source;
    std::mutex mutex;
    std::condition_variable changed;  // a read was taken in, or the end reached
    std::condition_variable room;     // the queue is no longer full
    std::deque<StoredPiece> queue;
    std::deque<StoredPiece> held;  // for the hook's verdict on a later piece
    ArrivalHook hook;
    QueueFullHook whenFull;   // installed and removed with the hook
    bool ended = false;       // the descriptor is read to its end, or failed
    bool closed = false;      // a hook ended the input after a piece
    bool threadDone = false;  // the reading thread reads no more and is returning
    unsigned long readsTaken = 0;
};

InputReader::InputReader(int descriptor)
    : m_state(std::make_shared<State>(descriptor)),
      m_thread([state = m_state] { readUntilEnd(state); }) {}

InputReader::~InputReader() {
    clearArrivalHook();
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        done = m_state->threadDone;
    }
    // A read cannot be called off; the thread keeps its own share of the state.
    if (done) {
        m_thread.join();
    } else {
        m_thread.detach();
    }
}

void InputReader::readUntilEnd(const std::shared_ptr<State>& state) {
    StoredPiece piece;
    std::size_t& length = piece.length;
    char chunk[READ_CHUNK_SIZE];
    for (;;) {
        // Input leaves the descriptor only under the lock, so whoever holds the lock
        // and finds nothing waiting knows that everything sent so far is delivered. Only
        // this thread reads, so a read after a wait that found input does not wait.
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->room.wait(lock, [&state] { return !state->full() || state->closed; });
            // Nothing after the input's end is read: what the interface sends then
            // stays in the pipe, and no thread is left reading as the program ends.
            if (state->closed) {
                state->threadDone = true;
                return;
            }
        }
        if (!state->source.waitForInput()) continue;
        std::lock_guard<std::mutex> lock(state->mutex);
        const long count = state->source.read(chunk, sizeof chunk);
        if (count == InputSource::NOTHING_YET) continue;
        if (count == 0) {
            if (length > 0) state->deliver(piece);
            state->queueHeld();
            state->ended = true;
            if (state->hook && !state->closed) state->hook(nullptr, 0);
        }
        for (long index = 0; index < count; ++index) {
            piece.text[length++] = chunk[index];
            if (chunk[index] == '\n' || length == PIECE_CAPACITY) {
                piece.text[length] = '\0';
                state->deliver(piece);
                length = 0;
            }
        }
        piece.text[length] = '\0';
        ++state->readsTaken;
        state->changed.notify_all();
        if (state->finished()) {
            state->threadDone = true;
            return;
        }
    }
}

bool InputReader::next(InputPiece& piece) {
    std::size_t length = 0;
    return next(piece, length);
}

bool InputReader::next(InputPiece& piece, std::size_t& length) {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return !m_state->queue.empty() || m_state->finished(); });
    if (m_state->queue.empty()) return false;
    const StoredPiece& first = m_state->queue.front();
    std::copy(first.text.begin(), first.text.end(), piece);
    length = first.length;
    m_state->queue.pop_front();
    if (!m_state->full()) m_state->room.notify_all();
    return true;
}

void InputReader::setArrivalHook(ArrivalHook hook, Backlog backlog, QueueFullHook whenFull) {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // A full queue stops the reader: what it has not read counts as arriving later.
    while (!m_state->finished() && !m_state->full() && m_state->source.inputWaiting()) {
        const unsigned long seen = m_state->readsTaken;
        m_state->changed.wait(lock, [this, seen] {
            return m_state->readsTaken != seen || m_state->ended || m_state->full();
        });
    }
    // What another hook held was its own to decide on.
    m_state->queueHeld();
    m_state->hook = std::move(hook);
    m_state->whenFull = std::move(whenFull);
    if (backlog == Backlog::Keep) {
        if (m_state->full() && m_state->whenFull) m_state->whenFull();
        return;
    }
    m_state->offerQueue();
    // What the hook left unheard is left as well.
    if (!m_state->hook && m_state->full() && m_state->whenFull) m_state->whenFull();
    if (m_state->ended && !m_state->closed) {
        m_state->queueHeld();
        if (m_state->hook) m_state->hook(nullptr, 0);
    }
    // The hook may have taken some, or ended the input.
    m_state->room.notify_all();
}

void InputReader::clearArrivalHook() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->hook = nullptr;
    m_state->whenFull = nullptr;
    m_state->queueHeld();
    m_state->changed.notify_all();
}
