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
//
// A host that can wait (node's standard input) stops feeding once the channel is
// full, and is called back once the reader has taken the bytes down to below that
// again: what the engine does not read yet waits in the host's pipe, as natively,
// and a flood costs no memory.
class HostChannel {
  public:
    // Bytes kept and not yet read from which the channel counts as full.
    static constexpr std::size_t FULL_BYTES = 64 * 1024;
    using RoomCallback = void (*)();

    explicit HostChannel(RoomCallback onRoom = nullptr) : m_onRoom(onRoom) {}

    // True when the channel is full after these bytes: the host should wait for the
    // callback before it feeds more.
    bool feed(const char* bytes, std::size_t size) {
        bool full = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_ended) m_bytes.append(bytes, size);
            full = m_onRoom != nullptr && unread() >= FULL_BYTES;
            m_full = m_full || full;
        }
        m_arrived.notify_all();
        return full;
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
        if (m_full && unread() < FULL_BYTES) {
            m_full = false;
            m_onRoom();
        }
        return static_cast<long>(count);
    }

  private:
    bool waiting() const { return m_first < m_bytes.size() || m_ended; }
    std::size_t unread() const { return m_bytes.size() - m_first; }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_bytes;
    std::size_t m_first = 0;  // where the bytes not handed out begin
    bool m_ended = false;
    const RoomCallback m_onRoom;
    bool m_full = false;  // the host waits for the callback
};

// The channel of that number (host_channels.h), shared with whoever holds it.
std::shared_ptr<HostChannel> hostChannel(int channel);
