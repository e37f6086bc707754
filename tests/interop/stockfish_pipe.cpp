/*
 * Runs Stockfish as a child process and speaks UCI with it through two pipes, one for each
 * direction. A query sends a command and reads lines up to the one that ends the answer, so that
 * no leftover is taken for the next answer. Bytes read past a line wait in m_pending. setPosition
 * has to come before legalMoves and placementAndSide, which answer for the position last sent;
 * both return nullopt when the answer does not come.
 */
#include "interop/stockfish_pipe.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* INSTALLED_PATH = "/usr/games/stockfish";
constexpr const char* BINARY_NAME = "stockfish";
// Long enough for a loaded CI machine, short enough that a hung referee fails
// the test instead of stalling it.
constexpr int ANSWER_TIMEOUT_MS = 20000;
constexpr size_t READ_CHUNK = 4096;

bool isExecutable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isSquareText(const std::string& text, size_t at) {
    return text[at] >= 'a' && text[at] <= 'h' && text[at + 1] >= '1' && text[at + 1] <= '8';
}

// e2e4 or e7e8q: the only lines of perft's list that name a move.
bool isUciMove(const std::string& text) {
    const bool promotion =
        text.size() == 5 && std::string("qrbn").find(text[4]) != std::string::npos;
    // The length is tested first because isSquareText indexes the text without a check of its own.
    return (text.size() == 4 || promotion) && isSquareText(text, 0) && isSquareText(text, 2);
}

}  // namespace

// The fixed path wins over PATH, whose directories are tried from left to right with empty entries
// skipped. An empty result means that none was found.
std::string StockfishPipe::locate() {
    if (isExecutable(INSTALLED_PATH)) return INSTALLED_PATH;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + BINARY_NAME;
        if (!dir.empty() && isExecutable(candidate)) return candidate;
    }
    return "";
}

StockfishPipe::StockfishPipe(const std::string& path) {
    // A referee that dies must fail the test, not kill it on the next write.
    signal(SIGPIPE, SIG_IGN);
    int down[2];
    int up[2];
    if (pipe(down) != 0) return;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return;
    }
    m_pid = fork();
    if (m_pid == 0) {
        dup2(down[0], STDIN_FILENO);
        dup2(up[1], STDOUT_FILENO);
        // The child's ends now live on as its standard input and output. If it kept its copy of
        // down[1], it would not see the end of its input when the parent closes the pipe.
        close(down[0]);
        close(down[1]);
        close(up[0]);
        close(up[1]);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the exit handlers or
        // flushing the stream buffers copied from the test process.
        _exit(127);
    }
    close(down[0]);
    // With this end closed in the parent, a read reports the end of the stream once the child is
    // gone, instead of waiting for the timeout.
    close(up[1]);
    m_toChild = down[1];
    m_fromChild = up[0];
    // After a failed fork the two ends are already stored, so the destructor closes them.
    if (m_pid < 0) return;
    send("uci");
    m_ready = readUntil("uciok").has_value();
}

// The order matters: the quit command and the closed pipe tell the child to end before waitpid
// blocks on it. The wait also keeps it from staying behind as a zombie.
StockfishPipe::~StockfishPipe() {
    if (m_toChild >= 0) {
        send("quit");
        close(m_toChild);
    }
    if (m_fromChild >= 0) close(m_fromChild);
    if (m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

void StockfishPipe::send(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so the loop goes on from there. An error is not
        // reported here; a dead referee shows when the next answer fails to come.
        const ssize_t n = write(m_toChild, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Lines are cut out of m_pending before anything new is read. If one read brings "uciok\nrea", the
// call returns "uciok" and keeps "rea" for the next line.
bool StockfishPipe::readLine(std::string& line) {
    for (;;) {
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return true;
        }
        pollfd waitFor{m_fromChild, POLLIN, 0};
        // The timeout covers one wait for data, not the whole answer; 0 means that it ran out, a
        // negative value an error.
        if (poll(&waitFor, 1, ANSWER_TIMEOUT_MS) <= 0) return false;
        char chunk[READ_CHUNK];
        const ssize_t n = read(m_fromChild, chunk, sizeof chunk);
        if (n <= 0) return false;
        m_pending.append(chunk, static_cast<size_t>(n));
    }
}

// The matching line is returned and not added to `before`; the lines ahead of it are dropped when
// `before` is null.
std::optional<std::string> StockfishPipe::readUntil(const std::string& prefix,
                                                    std::vector<std::string>* before) {
    std::string line;
    while (readLine(line)) {
        if (startsWith(line, prefix)) return line;
        if (before != nullptr) before->push_back(line);
    }
    return std::nullopt;
}

void StockfishPipe::setPosition(const std::vector<std::string>& moves) {
    std::string command = "position startpos";
    if (!moves.empty()) command += " moves";
    for (const std::string& move : moves)
        command += " " + move;
    send(command);
}

std::optional<std::vector<std::string>> StockfishPipe::legalMoves() {
    // perft 1 prints one "move: 1" line per legal move, then the node count.
    send("go perft 1");
    std::vector<std::string> lines;
    if (!readUntil("Nodes searched:", &lines)) return std::nullopt;
    std::vector<std::string> moves;
    for (const std::string& line : lines) {
        // "e2e4: 1" gives "e2e4". Without ": " the head is the whole line, and the length test
        // below rejects it.
        const std::string head = line.substr(0, line.find(": "));
        if (head.size() < line.size() && isUciMove(head)) moves.push_back(head);
    }
    return moves;
}

std::optional<std::string> StockfishPipe::placementAndSide() {
    send("d");
    const std::optional<std::string> fenLine = readUntil("Fen: ");
    if (!fenLine) return std::nullopt;
    // Skips the five characters of "Fen: "; the first two fields then have the same form as our
    // own placementAndSide text.
    std::istringstream fields(fenLine->substr(5));
    std::string placement;
    std::string side;
    fields >> placement >> side;
    // The display goes on after the FEN; a ready handshake drains it.
    send("isready");
    if (!readUntil("readyok")) return std::nullopt;
    return placement + " " + side;
}
