#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

#include "frontend/protocol_limits.h"

// One piece of input as the loops see it: up to and including a newline, at most
// 127 characters and the terminator, like one fgets into a LINE_BUFFER_SIZE buffer.
// Longer lines arrive as several pieces; a last line without newline is a piece too.
using InputPiece = char[LINE_BUFFER_SIZE];

// What an arrival hook does with a piece.
enum class Arrival {
    Leave,      // queued as if no hook had been installed, handed out by next() in order
    Consume,    // taken by the hook: next() never hands it out
    EndAfter,   // queued as the last piece: the input ends after it, later ones are dropped
    Hold,       // kept aside: the next verdict that is no Hold is theirs too, Consume taking
                // them all and the others queuing them in order before that piece. The
                // hook bounds how many it holds; the end of input or the hook's removal
                // queues what it still holds.
    LeaveRest,  // queued as with Leave, and so is all that follows, the end included:
                // the hook has heard enough and is not called again
};

// Called on the reader thread for each piece as it is read, with its length, which
// counts any NUL bytes in it, and once with null at the end of input (whose verdict is
// not looked at: next() still reports the end), unless a piece has ended the input or
// the hook has left the rest before. It runs under the reader's lock, so it must not
// call the reader itself; what it writes goes through protocol_output, whose writers
// take one lock.
using ArrivalHook = std::function<Arrival(const char* piece, std::size_t length)>;

// Once this many pieces wait, the reader reads no more until the loop has taken
// some: the interface's writes then wait in the pipe, and a flood costs no memory.
constexpr std::size_t MAX_QUEUED_PIECES = 1024;

// Called on the reader thread, under its lock as the arrival hook is, when the pieces
// waiting fill the queue while a hook is installed. Until the loop takes some, nothing
// more is read: neither a line the hook would act on nor the end of input arrives.
using QueueFullHook = std::function<void()>;

// What a newly installed hook is shown of the input read before it.
enum class Backlog {
    Keep,   // nothing: it only hears what arrives from now on
    Offer,  // the queued pieces in order, then the end if it was read, as if arriving now,
            // until the hook leaves the rest
};

// Reads a descriptor on a thread of its own and queues the pieces in the order read,
// so that a loop can hear lines while it is busy with a search.
class InputReader {
  public:
    // Starts reading at once. The descriptor stays open; the reader never closes it.
    explicit InputReader(int descriptor);
    // A reader still blocked in a read is left to the process's end: nothing of it
    // is touched from here on, and no hook is called again.
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // The next piece in order, waiting for one if need be. False at the end of input
    // (or a read error) once every piece has been handed out.
    bool next(InputPiece& piece);
    // The same, with the piece's length: a NUL byte read is part of the piece, and
    // only a reader that reads by length sees what follows it.
    bool next(InputPiece& piece, std::size_t& length);

    // Installs the hook, replacing any other. Input that can be read without waiting
    // counts as read before the hook, so it is read first: what an interface had sent
    // before a search began is queued, whatever the threads' timing. `whenFull`, if
    // given, is told each time a piece left in the queue finds it full, and at once
    // when it is full already.
    void setArrivalHook(ArrivalHook hook, Backlog backlog, QueueFullHook whenFull = nullptr);
    // Once it returns, the hook is not running and is never called again.
    void clearArrivalHook();

  private:
    struct State;
    static void readUntilEnd(const std::shared_ptr<State>& state);

    // Shared with the thread, which may outlive the reader (see the destructor).
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
