// The saved list at scale, each figure beside its baseline in one run:
// - StartUp/0 and StartUp/10000: a main window (on a recording pane, no
//   browser) built, shown and painted, with an empty store and with 10,000
//   saved numbers;
// - SortByColumn: a header click on 10,000 rows, store rewrite included,
//   beside StoreRewrite, the whole-store rewrite of the same rows alone;
// - FileChangeShown: another writer renames a new store over the one the
//   list shows, until the list shows its rows (target under 1 s; the watch
//   waits StoreWatcher::kSettleMs of it on purpose).
// - FindKeystroke: with the find bar open over 10,000 rows, one key typed
//   into it (or taken back) until the list has filtered, laid out and
//   painted, one keystroke an iteration; max_ms is the slowest (target under
//   16 ms, one frame), first_ms the first; open_ms is the bar's opening,
//   which folds every row's texts once.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "app/main_window.h"
#include "saved/find_bar.h"
#include "saved/saved_numbers.h"
#include "saved/store/record_store.h"
#include "saved/store/store_location.h"
#include "tests/support/message_recorder.h"
#include "tests/support/recording_pane.h"
#include "tests/support/temp_run_dir.h"

#include "text/gbk_codec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesvane;

std::vector<TrackingRecord> make_records(int count) {
    const char* companies[] = {"中通", "圆通", "顺丰", "EMS", "韵达", "中国邮政", "申通", "德邦"};
    const std::string note = gbk("给家里寄的冬衣，");
    std::vector<TrackingRecord> records;
    records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Serials out of order, so that sorting has work to do.
        const std::string serial = std::to_string(1000000000LL + (i * 7919LL) % 1000003LL);
        records.push_back({"YT" + serial, gbk(companies[i % 8]),
                           i % 3 == 0 ? std::string() : note + std::to_string(i)});
    }
    return records;
}

void fill_store(const std::string& path, const std::vector<TrackingRecord>& records) {
    create_store_if_missing(path);
    RecordStore file;
    if (!file.open(path)) {
        std::abort(); // without its store the benchmark measures nothing
    }
    if (!file.rewrite(records)) {
        std::abort();
    }
    file.close();
}

// What the idle time after a change does.
void finish_idle_work(MainWindow&) {
    QApplication::processEvents();
}

void StartUp(benchmark::State& state) {
    testing::TempRunDir run_dir;
    testing::MessageRecorder messages;
    fill_store(run_dir.store_file(), make_records(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto* window = new MainWindow(std::make_unique<testing::RecordingPane>());
        window->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->controls().saved_list->model()->rowCount());
        state.PauseTiming();
        finish_idle_work(*window);
        delete window;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(StartUp)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void SortByColumn(benchmark::State& state) {
    testing::TempRunDir run_dir;
    testing::MessageRecorder messages;
    fill_store(run_dir.store_file(), make_records(10000));
    auto window = std::make_unique<MainWindow>(std::make_unique<testing::RecordingPane>());
    window->show();
    QApplication::processEvents();
    int column = 0;
    for (auto _ : state) {
        // Alternate the columns, so that every click reorders every row.
        window->saved_numbers().sort_by_column(column);
        column = (column + 1) % 3;
        // Idle time between clicks, as a user leaves it: the rows out of
        // view get their new texts.
        state.PauseTiming();
        finish_idle_work(*window);
        state.ResumeTiming();
    }
}
BENCHMARK(SortByColumn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void StoreRewrite(benchmark::State& state) {
    testing::TempRunDir run_dir;
    const std::vector<TrackingRecord> records = make_records(10000);
    fill_store(run_dir.store_file(), records);
    RecordStore file;
    for (auto _ : state) {
        if (!file.open(store_path())) {
            std::abort(); // without its store the benchmark measures nothing
        }
        benchmark::DoNotOptimize(file.rewrite(records));
        file.close();
    }
}
BENCHMARK(StoreRewrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void FileChangeShown(benchmark::State& state) {
    testing::TempRunDir run_dir;
    testing::MessageRecorder messages;
    fill_store(run_dir.store_file(), make_records(3));
    auto window = std::make_unique<MainWindow>(std::make_unique<testing::RecordingPane>());
    window->show();
    QTableView* list = window->controls().saved_list;
    const std::string beside = run_dir.store_file() + ".other";
    int rows = 3;
    // Writes a store of one row more (or back to one) beside, renames it
    // over the store and runs the event loop until the list shows it.
    auto change_and_wait = [&](std::chrono::seconds limit) {
        rows = rows >= 20 ? 1 : rows + 1;
        fill_store(beside, make_records(rows));
        std::filesystem::rename(beside, run_dir.store_file());
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (list->model()->rowCount() != rows) {
            if (std::chrono::steady_clock::now() > deadline) {
                state.SkipWithError("the list did not follow its file");
                return false;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    };
    // The watch begins after the window's first frame: once a change has
    // shown, it is on.
    if (!change_and_wait(std::chrono::seconds(30))) {
        return;
    }
    for (auto _ : state) {
        if (!change_and_wait(std::chrono::seconds(30))) {
            return;
        }
    }
}
BENCHMARK(FileChangeShown)->Unit(benchmark::kMillisecond)->Iterations(20);

void FindKeystroke(benchmark::State& state) {
    testing::TempRunDir run_dir;
    testing::MessageRecorder messages;
    fill_store(run_dir.store_file(), make_records(10000));
    auto window = std::make_unique<MainWindow>(std::make_unique<testing::RecordingPane>());
    window->show();
    QApplication::processEvents();
    const auto opening = std::chrono::steady_clock::now();
    window->saved_numbers().open_find_bar();
    QLineEdit* edit = window->saved_numbers().find_bar()->edit();
    QApplication::processEvents();
    state.counters["open_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opening)
            .count();
    // Typed a key at a time, then taken back a key at a time: every prefix
    // narrows the rows, every backspace widens them again.
    const QString word = QString::fromUtf8("yt10000冬衣");
    int typed = 0;
    bool typing = true;
    double slowest = 0;
    double first = -1;
    double slowest_later = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (typing) {
            const QString key = word.mid(typed, 1);
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QApplication::sendEvent(edit, &press);
            ++typed;
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(edit, &press);
            --typed;
        }
        // Until the list has painted what the key left.
        window->controls().saved_list->viewport()->repaint();
        QApplication::processEvents();
        const double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (first < 0) {
            first = took;
        } else {
            slowest_later = std::max(slowest_later, took);
        }
        slowest = std::max(slowest, took);
        if (typed == word.size()) {
            typing = false;
        } else if (typed == 0) {
            typing = true;
        }
    }
    state.counters["max_ms"] = slowest;
    state.counters["first_ms"] = first;
    state.counters["max_later_ms"] = slowest_later;
    state.counters["rows_left"] = window->controls().saved_list->model()->rowCount();
}
BENCHMARK(FindKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
