#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Threads that wait for work and run one job on all of them at once, the calling
// thread included. Created once; a job run allocates nothing.
class WorkerPool {
  public:
    using Job = void (*)(void* context, uint32_t worker);

    // `workers` counts the caller: a pool of 1 starts no thread. When the system
    // refuses a thread, the pool keeps those it could start.
    explicit WorkerPool(uint32_t workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    uint32_t size() const { return static_cast<uint32_t>(m_threads.size()) + 1; }

    // Runs job(context, w) for every worker w, the caller as worker 0, and returns
    // once all of them have returned.
    void runOnAll(Job job, void* context);

  private:
    void serve(uint32_t worker);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    uint64_t m_generation = 0;
    uint32_t m_running = 0;
    bool m_quit = false;
    Job m_job = nullptr;
    void* m_context = nullptr;
    std::vector<std::thread> m_threads;
};
