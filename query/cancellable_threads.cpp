#include "query/cancellable_threads.h"

namespace kesvane {

CancellableThreads::~CancellableThreads() {
    join_all();
}

void CancellableThreads::start(std::function<void(const std::atomic<bool>& cancel)> body) {
    join_finished();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([cancel, finished, body = std::move(body)] {
        body(*cancel);
        finished->store(true);
    });
    threads_.push_back({std::move(thread), cancel, finished});
}

void CancellableThreads::cancel_all() {
    for (Running& running : threads_) {
        running.cancel->store(true);
    }
}

void CancellableThreads::join_all() {
    cancel_all();
    for (Running& running : threads_) {
        running.thread.join();
    }
    threads_.clear();
}

int CancellableThreads::running() const {
    int count = 0;
    for (const Running& running : threads_) {
        count += running.finished->load() ? 0 : 1;
    }
    return count;
}

void CancellableThreads::join_finished() {
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kesvane
