// An import killed at any moment leaves the store with its old records or
// with the old and the imported ones, never a mix.
#include "saved/transfer/number_csv.h"

#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace kesvane;

namespace {

// An unopenable or unreadable store counts as empty, which matches neither expected list.
std::vector<TrackingRecord> stored(const std::string& path) {
    RecordStore file;
    if (!file.open(path)) {
        return {};
    }
    auto records = file.read_all_records();
    return records ? records.value() : std::vector<TrackingRecord>{};
}

// Runs one whole import in a forked child and ends it with _exit, so no test teardown runs there.
// It exits with 0 when the rewrite succeeded, 1 when it failed, and 2 when the store did not open.
void import_file(const std::string& store, const std::string& csv) {
    RecordStore file;
    if (!file.open(store)) {
        _exit(2);
    }
    const CsvRows rows = parse_import_csv(csv);
    std::vector<TrackingRecord> records = file.read_all_records().value();
    const ImportPlan plan = plan_import(records, rows.rows);
    records.insert(records.end(), plan.added.begin(), plan.added.end());
    _exit(file.rewrite(records) ? 0 : 1);
}

TEST(ImportKill, AKilledImportLeavesTheOldOrTheWholeNewStore) {
    namespace fs = std::filesystem;
    // The process id keeps the folders of concurrent runs apart.
    const fs::path folder = fs::temp_directory_path() / ("import_kill." + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string store = (folder / "Danhao.edb").string();

    std::vector<TrackingRecord> old_records;
    std::string csv;
    for (int i = 0; i < 2000; ++i) {
        old_records.push_back({"OLD" + std::to_string(i), gbk("中通"), std::string(60, 'o')});
        csv += "NEW" + std::to_string(i) + ",圆通,\"备注, " + std::to_string(i) + "\"\r\n";
    }
    // Every round starts from a fresh store holding just the 2000 old records.
    const auto reset = [&] {
        RecordStore file;
        fs::remove(store);
        ASSERT_TRUE(create_store_if_missing(store));
        ASSERT_TRUE(file.open(store));
        ASSERT_TRUE(file.rewrite(old_records));
        file.close();
    };

    reset();
    // A first, unkilled import measures how long one takes and produces the full new store: 2000
    // old plus 2000 imported records.
    const auto start = std::chrono::steady_clock::now();
    if (const pid_t child = fork(); child == 0) {
        import_file(store, csv);
    } else {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto one_import = std::chrono::steady_clock::now() - start;
    const std::vector<TrackingRecord> new_records = stored(store);
    ASSERT_EQ(new_records.size(), 4000u);

    // The seed is printed and included in every failure, so a failing round can be replayed.
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    // Kill moments are spread from 0 to 1.5 times that duration, so some land before the rewrite
    // and some after the import has finished.
    std::uniform_int_distribution<long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(one_import).count() * 3 / 2);
    int seen_old = 0;
    int seen_new = 0;
    for (int round = 0; round < 60; ++round) {
        reset();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            import_file(store, csv);
        }
        usleep(static_cast<useconds_t>(moment(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const auto found = stored(store);
        // Anything other than the exact old or the exact new record list fails the round.
        if (found == old_records) {
            ++seen_old;
        } else if (found == new_records) {
            ++seen_new;
        } else {
            FAIL() << "seed " << seed << " round " << round << ": " << found.size() << " records";
        }
    }
    // At least one kill must have caught the import before its rewrite took effect.
    EXPECT_GT(seen_old, 0) << "seed " << seed;
    fs::remove_all(folder);
}

} // namespace
