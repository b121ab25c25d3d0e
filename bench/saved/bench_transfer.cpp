// Export and import of 100,000 saved numbers, each beside the whole-store
// rewrite of the same records (target: at most 3 times the rewrite):
// - StoreRewrite: the rewrite alone, as sorting does it;
// - Export: the store read, the CSV built and written beside and renamed;
// - Import: the file read and checked, rows planned against an empty store,
//   and the store rewritten with them.
// Every message box is answered OK; no window is shown, and the list the
// import fills is never painted.
#include "base/message_box.h"
#include "base/notices.h"
#include "saved/saved_numbers.h"
#include "saved/store/record_store.h"
#include "saved/store/store_location.h"
#include "tests/support/temp_run_dir.h"

#include "text/gbk_codec.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kesvane;

constexpr int kRecords = 100000;

std::vector<TrackingRecord> make_records() {
    const char* companies[] = {"中通", "圆通", "顺丰", "EMS", "韵达", "中国邮政", "申通", "德邦"};
    const std::string note = gbk("给家里寄的冬衣，");
    std::vector<TrackingRecord> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        records.push_back({"YT" + std::to_string(1000000000LL + i), gbk(companies[i % 8]),
                           i % 3 == 0 ? std::string() : note + std::to_string(i)});
    }
    return records;
}

// The saved numbers on a list that no window shows.
struct Transfer {
    QTableView list;
    QMenu popup;
    QAction auto_save;
    SavedNumbers saved{{&list, &popup, &auto_save}, message_box_notices()};
};

void fill_store(const std::vector<TrackingRecord>& records) {
    create_store_if_missing(store_path());
    RecordStore file;
    if (!file.open(store_path())) {
        std::abort(); // without its store the benchmark measures nothing
    }
    if (!file.rewrite(records)) {
        std::abort();
    }
    file.close();
}

QString csv_path(const testing::TempRunDir& run_dir) {
    return QString::fromStdString((run_dir.path() / "numbers.csv").string());
}

void StoreRewrite(benchmark::State& state) {
    testing::TempRunDir run_dir;
    const std::vector<TrackingRecord> records = make_records();
    fill_store(records);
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

void Export(benchmark::State& state) {
    testing::TempRunDir run_dir;
    fill_store(make_records());
    Transfer transfer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(transfer.saved.export_to(csv_path(run_dir)));
    }
}
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void Import(benchmark::State& state) {
    testing::TempRunDir run_dir;
    fill_store(make_records());
    Transfer transfer;
    transfer.saved.export_to(csv_path(run_dir));
    for (auto _ : state) {
        state.PauseTiming();
        fill_store({});
        state.ResumeTiming();
        benchmark::DoNotOptimize(transfer.saved.import_from(csv_path(run_dir)));
    }
}
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    set_message_box_responder([](const MessageBoxCall&) { return true; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
