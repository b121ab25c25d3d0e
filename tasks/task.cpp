#include "tasks/task.h"

#include <QThreadPool>

#include <list>
#include <mutex>

namespace kesvane {

namespace {

// Tasks wait for servers far more than they compute, so the pool is not
// bounded by the number of cores: a stalled refresh must not hold back a
// query.
constexpr int kMostThreads = 64;

QThreadPool& task_pool() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(kMostThreads);
        return made;
    }();
    return *pool;
}

std::mutex live_mutex;
std::list<std::weak_ptr<task_detail::TaskState>> live_tasks;

void forget_ended_tasks() {
    live_tasks.remove_if([](const auto& task) { return task.expired(); });
}

} // namespace

namespace task_detail {

void start_on_pool(std::shared_ptr<TaskState> state, std::function<void()> body) {
    {
        const std::lock_guard lock(live_mutex);
        forget_ended_tasks();
        live_tasks.push_back(state);
    }
    task_pool().start(std::move(body));
}

} // namespace task_detail

void end_all_tasks() {
    {
        const std::lock_guard lock(live_mutex);
        for (const auto& task : live_tasks) {
            if (const auto state = task.lock()) {
                state->stop.store(true);
            }
        }
        live_tasks.clear();
    }
    task_pool().waitForDone();
}

} // namespace kesvane
