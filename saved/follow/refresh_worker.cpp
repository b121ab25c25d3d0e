// The refresh's thread.
#include "saved/follow/refresh_worker.h"

namespace kesvane {

RefreshWorker::~RefreshWorker() {
    // Stops the run and waits for the thread, so the thread never outlives the worker.
    join();
}

void RefreshWorker::start(PollService service, std::vector<PlannedAsk> asks,
                          std::chrono::milliseconds pause, RequestControl limits,
                          AnswerSink on_answer, EndSink on_end) {
    // Any earlier run is stopped and waited for before its Run and thread are replaced.
    join();
    // Each run gets a fresh Run, so an earlier stop does not carry over. The lambda holds its own
    // shared_ptr to it.
    run_ = std::make_shared<Run>();
    thread_ = std::thread([run = run_, service = std::move(service), asks = std::move(asks), pause,
                           limits, on_answer = std::move(on_answer),
                           on_end = std::move(on_end)]() mutable {
        // Hands the request this run's stop flag.
        limits.cancel = &run->stopped;
        for (size_t i = 0; i < asks.size(); ++i) {
            // There is no pause before the first ask.
            if (i > 0 && pause.count() > 0) {
                // The pause keeps the service from taking the refresh for a
                // flood; stop() cuts it short.
                std::unique_lock lock(run->mutex);
                // The predicate means only a stop ends the wait early; a spurious wakeup waits
                // again.
                run->wake.wait_for(lock, pause, [&run] { return run->stopped.load(); });
            }
            if (run->stopped.load()) {
                break;
            }
            const PlannedAsk& ask = asks[i];
            PollAnswer answer =
                poll_ask(service, ask.key.company_code, ask.gbk_number, ask.phone_tail, limits);
            // An answer that arrives after a stop is dropped, so on_answer is never called after
            // stop() has taken effect.
            if (run->stopped.load() || answer.cancelled) {
                break;
            }
            on_answer(i, std::move(answer));
        }
        // Called once per run on the worker thread, with true when the run was stopped rather than
        // finishing its asks.
        on_end(run->stopped.load());
    });
}

void RefreshWorker::stop() {
    if (run_) {
        {
            // Setting the flag under the mutex means the waiting thread cannot check the predicate
            // and then miss the notify.
            const std::lock_guard lock(run_->mutex);
            run_->stopped = true;
        }
        run_->wake.notify_all();
    }
}

void RefreshWorker::join() {
    stop();
    // joinable() is false when no run was started or the thread was already joined, so repeated
    // calls do nothing.
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace kesvane
