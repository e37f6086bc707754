#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

// One channel's bytes, fed by the host and read by one input source. The bytes
// handed out are dropped from the front once they are half of what is kept, so a
// long line costs its length, not its length squared.
class HostChannel {
  public:
    void feed(const char* bytes, std::size_t size) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_ended) m_bytes.append(bytes, size);
        }
        m_arrived.notify_all();
    }

    void end() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_arrived.notify_all();
    }

    // Waits until there are bytes to hand out or the end has come.
    void wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait(lock, [this] { return waiting(); });
    }

    bool inputWaiting() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return waiting();
    }

    // What the input source's read returns: a count, 0 at the end, or `nothingYet`.
    long read(char* buffer, std::size_t size, long nothingYet) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::size_t count = std::min(size, m_bytes.size() - m_first);
        if (count == 0) return m_ended ? 0 : nothingYet;
        m_bytes.copy(buffer, count, m_first);
        m_first += count;
        if (m_first * 2 >= m_bytes.size()) {
            m_bytes.erase(0, m_first);
            m_first = 0;
        }
        return static_cast<long>(count);
    }

  private:
    bool waiting() const { return m_first < m_bytes.size() || m_ended; }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_bytes;
    std::size_t m_first = 0;  // where the bytes not handed out begin
    bool m_ended = false;
};

// The channel of that number (host_channels.h), shared with whoever holds it.
std::shared_ptr<HostChannel> hostChannel(int channel);
