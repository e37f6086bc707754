#pragma once

#include <atomic>

#include "frontend/input_reader.h"
#include "search/searcher.h"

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
class QuitWatch {
  public:
    using QuitTest = bool (*)(const char* line);

    QuitWatch(Searcher& searcher, InputReader* input, QuitTest isQuit,
              std::atomic<bool>& quitHeard);
    ~QuitWatch();
    QuitWatch(const QuitWatch&) = delete;
    QuitWatch& operator=(const QuitWatch&) = delete;

  private:
    Searcher& m_searcher;
    InputReader* m_input;
};
