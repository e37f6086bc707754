#pragma once

#include <atomic>
#include <cstddef>

#include "frontend/input_reader.h"
#include "search/engine.h"

// While it lives, the loop's input is watched during one search. A line `isQuit`
// accepts becomes the last line of the input; it, or the end of input, raises
// `quitHeard`, which stops the search at once. Other lines wait in the queue, in
// order. Once raised the flag stays raised, so the searches that the lines before
// the quit ask for stop at once as well: the loop handles those lines and then the
// quit, or meets the end of input, and ends as it always did.
//
// What the interface had sent before the search began is not looked at: it is
// handled after the search, as it always was. Without an input reader (a handler fed
// line by line) nothing is watched.
//
// With `isMoveNow`, a whole line it accepts (xboard's "?") stops the search as well,
// and ends nothing: the line is logged and taken from the input, and `moveNow` is
// raised, for the caller to play what the search found so far.
class QuitWatch {
  public:
    using LineTest = bool (*)(const char* line);

    QuitWatch(Engine& engine, InputReader* input, LineTest isQuit, std::atomic<bool>& quitHeard,
              LineTest isMoveNow = nullptr, std::atomic<bool>* moveNow = nullptr);
    ~QuitWatch();
    QuitWatch(const QuitWatch&) = delete;
    QuitWatch& operator=(const QuitWatch&) = delete;

  private:
    // Runs on the reader thread.
    Arrival hear(const char* piece, std::size_t length);

    Searcher& m_searcher;
    FILE* const m_log;  // the engine's protocol log, for the Move Now line
    InputReader* m_input;
    const LineTest m_isQuit;
    std::atomic<bool>& m_quitHeard;
    const LineTest m_isMoveNow;
    std::atomic<bool>* const m_moveNow;
    // The search's stop flag: raised by either; up from the start after a quit.
    std::atomic<bool> m_stop;
    bool m_atLineStart = true;  // the reader thread's own
};
