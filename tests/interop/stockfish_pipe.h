#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// Stockfish as a child process behind two pipes, asked in UCI for the legal moves
// and the placement of a position reached from the initial one. It serves as an
// independent referee of the rules: its move generator shares nothing with ours.
class StockfishPipe {
  public:
    // The Stockfish binary to run: /usr/games/stockfish or the first one on PATH;
    // empty when none is installed.
    static std::string locate();

    // Starts the binary and waits for its "uciok"; ready() tells whether it came.
    explicit StockfishPipe(const std::string& path);
    ~StockfishPipe();
    StockfishPipe(const StockfishPipe&) = delete;
    StockfishPipe& operator=(const StockfishPipe&) = delete;

    bool ready() const { return m_ready; }

    // Sets up the position after `moves` (coordinate moves, promotions with their
    // letter) from the initial position.
    void setPosition(const std::vector<std::string>& moves);

    // Every legal move of the current position in UCI text, as "go perft 1" lists
    // them; nothing when Stockfish stopped answering.
    std::optional<std::vector<std::string>> legalMoves();

    // The placement and side-to-move fields of the current position's FEN.
    std::optional<std::string> placementAndSide();

  private:
    void send(const std::string& line);
    // One line of output without its newline; false at end of output or when
    // nothing arrives for a long while.
    bool readLine(std::string& line);
    // Reads until a line that begins with `prefix`, which it returns.
    std::optional<std::string> readUntil(const std::string& prefix,
                                         std::vector<std::string>* before = nullptr);

    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    std::string m_pending;
    bool m_ready = false;
};
