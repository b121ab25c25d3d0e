// Work off the GUI thread, one way for the whole program. A task runs on a
// thread of the task pool with a stop token, and hands its result to a
// receiver object given as the call's context, on the receiver's thread.
// The result is dropped when the receiver has gone or the task was stopped
// before it was handed over, so an answer never reaches a window that is no
// longer there or a question nobody asks any more. Nothing here waits in an
// event loop: the receiver simply gets the result when it comes.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kesvane {

namespace task_detail {

struct TaskState {
    std::atomic<bool> stop{false};
};

// Runs `body` on a thread of the task pool; the pool grows as needed, since
// a task may wait for a slow server for a minute.
void start_on_pool(std::shared_ptr<TaskState> state, std::function<void()> body);

} // namespace task_detail

// What a task looks at to know it should end: its handle's stop(), or the
// program ending. RequestControl::cancel takes flag(), so an exchange under
// way ends within a fraction of a second.
class StopToken {
public:
    explicit StopToken(std::shared_ptr<task_detail::TaskState> state) : state_(std::move(state)) {}
    bool stop_requested() const { return state_->stop.load(); }
    const std::atomic<bool>* flag() const { return &state_->stop; }

private:
    std::shared_ptr<task_detail::TaskState> state_;
};

// The caller's hold on a task. An empty handle stands for no task.
class Task {
public:
    Task() = default;

    // Raises the stop token; the result, whenever the work returns, is
    // dropped. Harmless on an empty or finished task. Returns at once.
    void stop() const {
        if (state_) {
            state_->stop.store(true);
        }
    }
    // The work has not returned yet (a stopped task counts until it has).
    bool running() const { return state_ && !done_.isFinished(); }
    // Blocks until the work has returned, without running events; the result
    // still comes through the event loop. For the end of an owner's life.
    void wait() const {
        if (state_) {
            QFuture<void> done = done_;
            done.waitForFinished();
        }
    }

private:
    template <class Work, class Then> friend Task run_task(QObject*, Work&&, Then&&);
    Task(std::shared_ptr<task_detail::TaskState> state, QFuture<void> done)
        : state_(std::move(state)), done_(std::move(done)) {}

    std::shared_ptr<task_detail::TaskState> state_;
    QFuture<void> done_;
};

// Runs `work(const StopToken&)` off the GUI thread, then `then(result)` on
// the thread of `context` (never null, and the calling thread's), unless
// `context` has been destroyed or the task stopped by then. The work gets
// only what it captured: it must not reach `context` or anything else that
// may go while it runs. A work without a result gives `then` no argument.
template <class Work, class Then> Task run_task(QObject* context, Work&& work, Then&& then) {
    using Result = std::invoke_result_t<Work&, const StopToken&>;
    constexpr bool kVoid = std::is_void_v<Result>;
    using Slot = std::conditional_t<kVoid, bool, Result>;
    auto state = std::make_shared<task_detail::TaskState>();
    auto slot = std::make_shared<std::optional<Slot>>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();

    // Parented to the context: when the context goes, the watcher goes with
    // it, and with the watcher the call of `then`.
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, state, slot, then = std::forward<Then>(then)]() mutable {
                         watcher->deleteLater();
                         if (state->stop.load() || !slot->has_value()) {
                             return;
                         }
                         if constexpr (kVoid) {
                             then();
                         } else {
                             then(std::move(**slot));
                         }
                         // What the result holds goes now, not with the
                         // last copy of the work.
                         slot->reset();
                     });
    watcher->setFuture(done);

    task_detail::start_on_pool(state,
                               [state, slot, promise, work = std::forward<Work>(work)]() mutable {
                                   promise->start();
                                   const StopToken token(state);
                                   if constexpr (kVoid) {
                                       work(token);
                                       slot->emplace(true);
                                   } else {
                                       slot->emplace(work(token));
                                   }
                                   promise->finish();
                               });
    return Task(std::move(state), std::move(done));
}

// The program ends: every task's stop token is raised, then the tasks are
// waited for, so that no work outlives what it uses. GUI thread only.
void end_all_tasks();

} // namespace kesvane
