// Threads the GUI never waits for while they run: each gets a cancel flag,
// is cancelled when its work no longer matters, and is joined once it has
// returned, or at the end when its owner goes.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace kesvane {

class CancellableThreads {
public:
    CancellableThreads() = default;
    // Cancels and joins every thread still running.
    ~CancellableThreads();
    CancellableThreads(const CancellableThreads&) = delete;
    CancellableThreads& operator=(const CancellableThreads&) = delete;

    // Runs `body` on a new thread, handing it its own cancel flag, after
    // joining the threads that have returned. GUI thread only, as all calls.
    void start(std::function<void(const std::atomic<bool>& cancel)> body);
    // Raises the cancel flag of every thread; none is waited for.
    void cancel_all();
    // Cancels, then waits for every thread. The work must notice its flag
    // soon (the exchange library looks at it several times a second).
    void join_all();
    // Threads started and not yet returned, cancelled ones included.
    int running() const;

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void join_finished();

    std::list<Running> threads_;
};

} // namespace kesvane
