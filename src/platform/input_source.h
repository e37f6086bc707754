#pragma once

#include <cstddef>
#include <memory>

// The descriptor an input reader reads from, with the waits and reads the operating
// system offers. One thread waits and reads; inputWaiting may be asked from any.
// Where interfaces end lines with "\r\n" (Windows), the carriage return before a
// newline is dropped, so every line reaches the engine ending in "\n" alone.
class InputSource {
  public:
    // The descriptor stays open; the source never closes it.
    explicit InputSource(int descriptor);
    ~InputSource();
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    // Waits until a read would not wait: input, its end, an error. False when the
    // wait was interrupted; the caller then waits again.
    bool waitForInput();

    // True when a read would not wait. Input that has arrived but is not read yet
    // counts, so input sent before a call is seen by it.
    bool inputWaiting() const;

    // What is there, after a wait that found input: the number of bytes put into
    // `buffer` (at most `size`), 0 at the end of input or after an error, or
    // NOTHING_YET when there is nothing to hand out and the caller should wait again.
    // `size` is at least 2: a carriage return held back from the read before may
    // come out in front of the next byte.
    long read(char* buffer, std::size_t size);

    static constexpr long NOTHING_YET = -1;

    // Whether a carriage return before a newline is dropped here.
    static const bool DROPS_CARRIAGE_RETURN_BEFORE_NEWLINE;

  private:
    struct State;
    std::unique_ptr<State> m_state;
};
