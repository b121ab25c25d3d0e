// Tasks off the GUI thread: the result reaches a live receiver on its thread,
// is dropped when the receiver went first or the task was stopped, and the
// work sees its stop token.
#include "tasks/task.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace kesvane {
namespace {

using namespace std::chrono_literals;

// Runs events until `condition` holds; false after ten seconds.
bool run_events_until(const std::function<bool()>& condition) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A result that says when the receiver side has let go of it.
struct Tracked {
    std::shared_ptr<std::atomic<int>> released;
    std::string text;
    ~Tracked() {
        if (released) {
            ++*released;
        }
    }
    Tracked(std::shared_ptr<std::atomic<int>> r, std::string t)
        : released(std::move(r)), text(std::move(t)) {}
    Tracked(Tracked&& other) noexcept = default;
    Tracked(const Tracked&) = delete;
};

TEST(Task, ResultReachesALiveReceiverOnItsThread) {
    QObject receiver;
    QThread* work_thread = nullptr;
    QThread* then_thread = nullptr;
    std::string got;
    int calls = 0;
    const Task task = run_task(
        &receiver,
        [&work_thread](const StopToken&) {
            work_thread = QThread::currentThread();
            return std::string("answer");
        },
        [&](std::string result) {
            then_thread = QThread::currentThread();
            got = std::move(result);
            ++calls;
        });
    ASSERT_TRUE(run_events_until([&] { return calls > 0; }));
    EXPECT_EQ(got, "answer");
    EXPECT_EQ(then_thread, receiver.thread());
    EXPECT_NE(work_thread, receiver.thread());
    EXPECT_FALSE(task.running());

    // A work without a result still says that it is done.
    bool done = false;
    run_task(
        &receiver, [](const StopToken&) {}, [&done] { done = true; });
    ASSERT_TRUE(run_events_until([&] { return done; }));
    EXPECT_EQ(calls, 1);
}

TEST(Task, ResultIsDroppedWhenTheReceiverWentFirst) {
    std::promise<void> go;
    std::shared_future<void> gate = go.get_future().share();
    auto released = std::make_shared<std::atomic<int>>(0);
    bool called = false;
    auto receiver = std::make_unique<QObject>();
    const Task task = run_task(
        receiver.get(),
        [gate, released](const StopToken&) {
            gate.wait();
            return Tracked(released, "late");
        },
        [&called](Tracked) { called = true; });
    receiver.reset();
    go.set_value();
    task.wait();
    // The answer had nowhere to go: nothing is called, and it is let go.
    ASSERT_TRUE(run_events_until([&] { return *released > 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_FALSE(task.running());
}

TEST(Task, StopIsSeenByTheWorkAndDropsTheResult) {
    QObject receiver;
    std::atomic<bool> started{false};
    std::atomic<bool> saw_stop{false};
    bool called = false;
    const Task task = run_task(
        &receiver,
        [&](const StopToken& stop) {
            started = true;
            // As an exchange polls RequestControl::cancel.
            while (!stop.flag()->load()) {
                std::this_thread::sleep_for(1ms);
            }
            saw_stop = stop.stop_requested();
            return 1;
        },
        [&called](int) { called = true; });
    ASSERT_TRUE(run_events_until([&] { return started.load(); }));
    EXPECT_TRUE(task.running());
    task.stop();
    task.wait();
    EXPECT_TRUE(saw_stop);
    bool later = false;
    run_task(
        &receiver, [](const StopToken&) { return 0; }, [&later](int) { later = true; });
    ASSERT_TRUE(run_events_until([&] { return later; }));
    EXPECT_FALSE(called);
}

TEST(Task, EndAllTasksStopsAndWaitsForEveryTask) {
    QObject receiver;
    std::atomic<int> ended{0};
    for (int i = 0; i < 3; ++i) {
        run_task(
            &receiver,
            [&ended](const StopToken& stop) {
                while (!stop.stop_requested()) {
                    std::this_thread::sleep_for(1ms);
                }
                ++ended;
            },
            [] {});
    }
    end_all_tasks();
    EXPECT_EQ(ended.load(), 3);
}

} // namespace
} // namespace kesvane

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
