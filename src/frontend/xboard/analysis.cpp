#include "frontend/xboard/analysis.h"

#include <cinttypes>
#include <cstring>
#include <string>

#include "board/move_text.h"
#include "frontend/protocol_limits.h"
#include "frontend/protocol_output.h"

namespace {

// While it lives, the lines that arrive are heard: those `answer` takes are answered,
// the first other one, or the end of input, raises the stop flag, and from then on
// every line waits in the queue. The lines queued before it are heard as well, so a
// line that came while the last command was handled stops the analysis at once.
class AnalysisWatch {
  public:
    AnalysisWatch(InputReader& input, const AnswerAtOnce& answer)
        : m_input(input), m_answer(answer) {
        m_input.setArrivalHook(
            [this](const char* piece, std::size_t length) { return hear(piece, length); },
            Backlog::Offer);
    }
    ~AnalysisWatch() { m_input.clearArrivalHook(); }
    AnalysisWatch(const AnalysisWatch&) = delete;
    AnalysisWatch& operator=(const AnalysisWatch&) = delete;

    const std::atomic<bool>* stopFlag() const { return &m_stop; }

  private:
    // Runs on the reader thread. Only a whole line can be answered: the pieces of a
    // longer one are a command for the handler. Once stopped the watch hears no more,
    // so a queue of commands costs each restart only the line that stops it.
    Arrival hear(const char* piece, std::size_t length) {
        if (piece != nullptr) {
            const bool endsLine = length > 0 && piece[length - 1] == '\n';
            const bool wholeLine = m_atLineStart && endsLine;
            m_atLineStart = endsLine;
            if (wholeLine && m_answer(piece)) return Arrival::Consume;
        }
        m_stop.store(true, std::memory_order_relaxed);
        return Arrival::LeaveRest;
    }

    InputReader& m_input;
    const AnswerAtOnce& m_answer;
    std::atomic<bool> m_stop{false};
    bool m_atLineStart = true;  // the reader thread's own
};

}  // namespace

void AnalysisStatus::begin(XboardClock::time_point start) {
    m_start.store(start.time_since_epoch().count());
    m_end.store(0);
    m_work.store(0);
    m_depth.store(0);
    m_rootMoves.store(0);
}

void AnalysisStatus::depthStarted(uint32_t depth) {
    m_depth.store(depth);
}

void AnalysisStatus::depthDone(uint64_t work) {
    if (m_depth.load() == 1) m_rootMoves.store(work);
    m_work.fetch_add(work);
}

void AnalysisStatus::end() {
    m_end.store(XboardClock::now().time_since_epoch().count());
}

void AnalysisStatus::send(FILE* log, const RootProgress& progress) const {
    const XboardClock::time_point start{XboardClock::duration(m_start.load())};
    const Ticks end = m_end.load();
    const XboardClock::time_point now =
        end != 0 ? XboardClock::time_point{XboardClock::duration(end)} : XboardClock::now();
    const int64_t centiseconds = centisecondsBetween(start, now);
    MoveWord move = 0;
    uint32_t number = 0;
    progress.read(move, number);
    const uint64_t total = m_rootMoves.load();
    const uint64_t left = total > number ? total - number : 0;
    char text[REPLY_BUFFER_SIZE];
    std::snprintf(text, sizeof text, "stat01: %" PRId64 " %" PRIu64 " %u %" PRIu64 " %" PRIu64,
                  centiseconds, m_work.load(), m_depth.load(), left, total);
    std::string line = text;
    if (number > 0) {
        line += ' ';
        line += moveToText(move, false).c_str();
    }
    sendLine(log, (line + "\n").c_str());
}

bool runAnalysis(Engine& engine, InputReader& input, bool post, AnalysisStatus& status,
                 const AnswerAtOnce& answer) {
    const XboardClock::time_point start = XboardClock::now();
    status.begin(start);
    status.depthStarted(1);
    const AnalysisWatch watch(input, answer);
    uint64_t work = 0;
    SearchEnd end = SearchEnd::Found;
    for (uint32_t depth = 1; depth <= MAX_DEPTH; ++depth) {
        uint64_t depthWork = 0;
        end = searchAnalysisDepth(engine, depth, watch.stopFlag(), depthWork);
        if (end != SearchEnd::Found) break;
        work += depthWork;
        // The status moves on before the line goes out: a request that the line
        // prompts already sees the next depth under way.
        status.depthDone(depthWork);
        if (depth < MAX_DEPTH) status.depthStarted(depth + 1);
        reportAnalysisDepth(engine, depth, start, work, post);
    }
    status.end();
    // The engine's games value lines by its own rule.
    engine.searcher().setRule(SearchRule::LINE_SUM);
    return end != SearchEnd::Stopped;
}
