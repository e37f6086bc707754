#include <emscripten.h>
#include <emscripten/fiber.h>
#include <errno.h>
#include <pthread.h>
#include <time.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/host_turns.h"

// Without shared memory a page's worker has one thread. The engine's threads (the
// input reader, the search's timer, search workers) then become fibers on it, which
// take turns: one runs until it waits on a condition or a join, or until the search
// allows a turn at a stop poll, and then the next one that can run does. While none
// can, the host's thread goes back to its event loop for a while, so that input
// arrives and time passes. The link wraps the threads' functions that emscripten
// otherwise makes refuse (pthread_create) or return at once (the waits).
//
// A mutex needs no lock here: a fiber gives the thread up only inside a wait, which
// lets its mutex go anyway, or at a stop poll, where the search holds none.

// Lets the host's event loop run once (turns_library.js).
extern "C" void quorvel_host_pause();

namespace {

constexpr std::size_t FIBER_STACK_BYTES = 1 << 20;
// What a fiber's frames keep while it does not run.
constexpr std::size_t UNWOUND_FRAMES_BYTES = 256 * 1024;
// How long a search keeps the thread before the others have their turn, and how long
// the thread rests in the event loop while nothing can run: what a stop or a message
// waits for at most.
constexpr double SEARCH_SLICE_MS = 50;
constexpr unsigned IDLE_REST_MS = 2;

double wallClockMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Fiber {
    emscripten_fiber_t context{};
    void* (*start)(void*) = nullptr;
    void* argument = nullptr;
    const void* waitsOn = nullptr;  // a condition or the fiber it joins; null: can run
    double deadlineMs = INFINITY;   // of a timed wait
    bool timedOut = false;
    bool finished = false;
    std::unique_ptr<char[]> stack;
    std::unique_ptr<char[]> unwoundFrames{new char[UNWOUND_FRAMES_BYTES]};
};

struct Fibers {
    Fibers() {
        emscripten_fiber_init_from_current_context(&first.context, first.unwoundFrames.get(),
                                                   UNWOUND_FRAMES_BYTES);
        all.push_back(&first);
    }
    Fiber first;  // the program's main function
    std::vector<Fiber*> all;
    std::size_t current = 0;
    double lastTurnMs = 0;
};

Fibers& fibers() {
    static Fibers state;
    return state;
}

Fiber& currentFiber() {
    Fibers& state = fibers();
    return *state.all[state.current];
}

bool canRun(Fiber& fiber, double nowMs) {
    if (fiber.finished) return false;
    if (fiber.waitsOn != nullptr && nowMs >= fiber.deadlineMs) {
        fiber.waitsOn = nullptr;
        fiber.timedOut = true;
    }
    return fiber.waitsOn == nullptr;
}

// The next fiber that can run, the current one last; the count of fibers if none can.
std::size_t nextToRun() {
    Fibers& state = fibers();
    const double nowMs = wallClockMs();
    const std::size_t count = state.all.size();
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t index = (state.current + step) % count;
        if (canRun(*state.all[index], nowMs)) return index;
    }
    return count;
}

// Gives the thread to the next fiber that can run, resting in the host's event loop
// while none can; returns once the current fiber runs again.
void passTurn() {
    Fibers& state = fibers();
    std::size_t next = nextToRun();
    while (next == state.all.size()) {
        emscripten_sleep(IDLE_REST_MS);
        next = nextToRun();
    }
    if (next == state.current) return;
    Fiber& was = currentFiber();
    state.current = next;
    emscripten_fiber_swap(&was.context, &state.all[next]->context);
}

void wait(const void* on, double deadlineMs) {
    Fiber& self = currentFiber();
    self.waitsOn = on;
    self.deadlineMs = deadlineMs;
    self.timedOut = false;
    passTurn();
}

void wakeAll(const void* on) {
    for (Fiber* fiber : fibers().all)
        if (fiber->waitsOn == on) fiber->waitsOn = nullptr;
}

void runFiber(void* data) {
    Fiber& self = *static_cast<Fiber*>(data);
    self.start(self.argument);
    self.finished = true;
    wakeAll(&self);
    passTurn();  // never comes back: a finished fiber does not run again
}

void forget(Fiber* fiber) {
    std::vector<Fiber*>& all = fibers().all;
    for (std::size_t index = 0; index < all.size(); ++index) {
        if (all[index] != fiber) continue;
        if (index < fibers().current) --fibers().current;
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(index));
        break;
    }
    delete fiber;
}

}  // namespace

uint32_t g_pollsUntilClockLook = POLLS_PER_CLOCK_LOOK;

// The host's event loop runs once, so that its messages arrive; then every other
// fiber that can run has its turn.
void takeHostTurnIfDue() {
    Fibers& state = fibers();
    const double nowMs = emscripten_get_now();
    if (nowMs - state.lastTurnMs < SEARCH_SLICE_MS) return;
    quorvel_host_pause();
    passTurn();
    state.lastTurnMs = emscripten_get_now();
}

extern "C" {

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*start)(void*),
                          void* argument) {
    Fiber* fiber = new Fiber;
    fiber->start = start;
    fiber->argument = argument;
    fiber->stack.reset(new char[FIBER_STACK_BYTES]);
    emscripten_fiber_init(&fiber->context, runFiber, fiber, fiber->stack.get(), FIBER_STACK_BYTES,
                          fiber->unwoundFrames.get(), UNWOUND_FRAMES_BYTES);
    fibers().all.push_back(fiber);
    *thread = reinterpret_cast<pthread_t>(fiber);
    return 0;
}

int __wrap_pthread_join(pthread_t thread, void** result) {
    Fiber* fiber = reinterpret_cast<Fiber*>(thread);
    while (!fiber->finished)
        wait(fiber, INFINITY);
    if (result != nullptr) *result = nullptr;
    forget(fiber);
    return 0;
}

// A detached fiber is left to the program's end, as a detached thread blocked in a
// read is.
int __wrap_pthread_detach(pthread_t) {
    return 0;
}

int __wrap_pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t*) {
    wait(condition, INFINITY);
    return 0;
}

int __wrap_pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t*,
                                  const timespec* until) {
    wait(condition,
         static_cast<double>(until->tv_sec) * 1e3 + static_cast<double>(until->tv_nsec) / 1e6);
    return currentFiber().timedOut ? ETIMEDOUT : 0;
}

// A woken fiber looks at its condition again, so one wake serves for all.
int __wrap_pthread_cond_broadcast(pthread_cond_t* condition) {
    wakeAll(condition);
    return 0;
}

int __wrap_pthread_cond_signal(pthread_cond_t* condition) {
    wakeAll(condition);
    return 0;
}
}
