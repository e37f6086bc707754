#pragma once

#include "board/position.h"
#include "search/searcher.h"

// The engine object: a position and the searcher that works on it. The front end
// drives the game through the one global board; the tests and the benchmarks make
// boards of their own. A board makes no thread unless setThreads asks for some.
class ChessBoard : public Position, public Searcher {
  public:
    ChessBoard() : Searcher(static_cast<Position&>(*this)) {}
};
