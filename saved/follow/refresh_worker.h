// The thread a refresh runs on: the planned asks one at a time, a pause
// between two of them, each answer handed on as it comes. Stopping it ends
// the exchange under way at once.
#pragma once

#include "kuaidi100/poll_exchange.h"
#include "saved/follow/refresh_plan.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kesvane {

class RefreshWorker {
public:
    // Called on the worker's thread: the answer to asks[index], then, once,
    // the end (`stopped` when stop() came first). Whoever receives them
    // hands them to its own thread.
    using AnswerSink = std::function<void(size_t index, PollAnswer answer)>;
    using EndSink = std::function<void(bool stopped)>;

    RefreshWorker() = default;
    // Stops and waits for the thread.
    ~RefreshWorker();
    RefreshWorker(const RefreshWorker&) = delete;
    RefreshWorker& operator=(const RefreshWorker&) = delete;

    // Starts asking `service`; a refresh still running is stopped first.
    void start(PollService service, std::vector<PlannedAsk> asks, std::chrono::milliseconds pause,
               RequestControl limits, AnswerSink on_answer, EndSink on_end);

    // Ends the refresh: no answer is handed on after the one under way, and
    // that one's exchange is cut off. Returns at once.
    void stop();

    // Stops and waits for the thread to end.
    void join();

private:
    struct Run {
        std::atomic<bool> stopped{false};
        std::mutex mutex;
        std::condition_variable wake;
    };

    std::shared_ptr<Run> run_;
    std::thread thread_;
};

} // namespace kesvane
