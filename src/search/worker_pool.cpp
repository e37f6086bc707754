/*
 * Hands one job at a time to a fixed set of threads. runOnAll publishes the job under the mutex
 * with a new generation number, works as worker 0 itself, then sleeps until the count of running
 * threads is zero.
 */
#include "search/worker_pool.h"

#include <system_error>

// A thread the system refuses leaves the pool smaller: every count gives the same
// results, and size() tells how many there are.
WorkerPool::WorkerPool(uint32_t workers) {
    m_threads.reserve(workers > 1 ? workers - 1 : 0);
    // Numbers start at 1 because the caller is worker 0.
    for (uint32_t w = 1; w < workers; ++w) {
        try {
            m_threads.emplace_back([this, w] { serve(w); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void WorkerPool::runOnAll(Job job, void* context) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = job;
        m_context = context;
        m_running = static_cast<uint32_t>(m_threads.size());
        ++m_generation;
    }
    m_wake.notify_all();
    job(context, 0);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_running == 0; });
}

void WorkerPool::serve(uint32_t worker) {
    uint64_t seen = 0;
    for (;;) {
        Job job = nullptr;
        void* context = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Comparing generations keeps a spurious wake-up from running a job twice, and lets a
            // thread that arrives after the notify still find its job: it has seen 0 and the first
            // job is 1.
            m_wake.wait(lock, [this, seen] { return m_quit || m_generation != seen; });
            if (m_quit) return;
            seen = m_generation;
            job = m_job;
            context = m_context;
        }
        job(context, worker);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_running == 0) m_done.notify_one();
    }
}
