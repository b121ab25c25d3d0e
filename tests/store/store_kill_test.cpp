// A child process changes the store in a loop and is killed at a random
// moment, again and again; the store must always open with the content of
// before or after the change that was under way, never less.
#include "saved/store/record_store.h"
#include "tests/store/store_bytes.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kesvane;
using namespace store_test;

namespace {

std::vector<TrackingRecord> stored_records(const std::string& path) {
    RecordStore store;
    std::vector<TrackingRecord> records;
    if (!store.open(path)) {
        return records;
    }
    const int count = store.count_records();
    store.go_first();
    for (int i = 0; i < count; ++i) {
        records.push_back({store.read_field(gbk("单号")), store.read_field(gbk("公司")),
                           store.read_field(gbk("备注"))});
        store.go_next();
    }
    store.close();
    return records;
}

// Runs `work` forever in a child that is killed `delay` after it has opened
// the store.
template <typename Work>
void run_and_kill(RecordStore& store, const std::string& path, std::chrono::microseconds delay,
                  Work work) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        if (!store.open(path)) {
            _exit(1);
        }
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) {
            _exit(1);
        }
        for (;;) {
            work();
        }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not open the store";
    close(ready[0]);
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

class StoreKill : public StoreTest {
protected:
    std::mt19937 random_{std::random_device{}()};
};

} // namespace

TEST_F(StoreKill, AKilledRewriteLeavesTheOldOrTheNewRecords) {
    const auto old_records = numbered("OLD", 300);
    const auto new_records = numbered("NEW", 500);
    ASSERT_TRUE(create_store_if_missing(path()));
    ASSERT_TRUE(store.open(path()));
    // The kills are spread over about three rewrites.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(store.rewrite(new_records));
    ASSERT_TRUE(store.rewrite(old_records));
    const auto one_rewrite = (std::chrono::steady_clock::now() - start) / 2;
    store.close();
    std::uniform_int_distribution<long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(one_rewrite * 3).count() + 100);

    int seen_old = 0;
    int seen_new = 0;
    for (int round = 0; round < 200; ++round) {
        bool next_is_new = true;
        run_and_kill(store, path(), std::chrono::microseconds(moment(random_)), [&] {
            // Killed at any moment: what the child's calls return is never seen.
            static_cast<void>(store.rewrite(next_is_new ? new_records : old_records));
            next_is_new = !next_is_new;
        });
        const auto found = stored_records(path());
        if (found == old_records) {
            ++seen_old;
        } else if (found == new_records) {
            ++seen_new;
        } else {
            FAIL() << "round " << round << ": " << found.size() << " records";
        }
    }
    EXPECT_GT(seen_old, 0);
    EXPECT_GT(seen_new, 0) << "no rewrite finished before a kill";
}

TEST_F(StoreKill, AKilledAppendLeavesEveryEarlierRecordWhole) {
    std::uniform_int_distribution<long> moment(0, 3000);
    size_t seen = 0;
    for (int round = 0; round < 100; ++round) {
        write_bytes(path(), empty_store_template());
        int added = 0;
        run_and_kill(store, path(), std::chrono::microseconds(moment(random_)), [&] {
            const std::string number = "R" + std::to_string(round) + "-" + std::to_string(added++);
            // Killed at any moment: what the child's calls return is never seen.
            static_cast<void>(store.append_blank() && store.write_field(gbk("单号"), number) &&
                              store.write_field(gbk("公司"), gbk("EMS")) &&
                              store.write_field(gbk("备注"), number));
            // Keep the file small: start over now and then.
            if (added % 200 == 0) {
                static_cast<void>(store.clear());
            }
        });
        const auto found = stored_records(path());
        ASSERT_TRUE(store.open(path())) << "round " << round;
        store.close();
        // Every record but the last, which the kill may have caught half
        // written, is complete.
        for (size_t i = 0; i + 1 < found.size(); ++i) {
            ASSERT_EQ(found[i].company, gbk("EMS")) << "round " << round << " record " << i;
            ASSERT_EQ(found[i].note, found[i].number) << "round " << round << " record " << i;
        }
        seen += found.size();
    }
    EXPECT_GT(seen, 0u) << "no append finished before a kill";
}

TEST_F(StoreKill, AKilledAppendOfManyRecordsLeavesAllOfThemOrNone) {
    const auto old_records = numbered("OLD", 300);
    const auto batch = numbered("NEW", 500);
    auto both = old_records;
    both.insert(both.end(), batch.begin(), batch.end());
    ASSERT_TRUE(create_store_if_missing(path()));
    ASSERT_TRUE(store.open(path()));
    ASSERT_TRUE(store.rewrite(old_records));
    // The kills are spread over about three appends.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(store.append_records(batch));
    const auto one_append = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(store.rewrite(old_records));
    store.close();
    std::uniform_int_distribution<long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(one_append * 3).count() + 100);

    int seen_old = 0;
    int seen_both = 0;
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(store.open(path()));
        ASSERT_TRUE(store.rewrite(old_records));
        store.close();
        run_and_kill(store, path(), std::chrono::microseconds(moment(random_)), [&] {
            // Killed at any moment: what the child's calls return is never seen.
            static_cast<void>(store.append_records(batch));
            static_cast<void>(store.rewrite(old_records));
        });
        const auto found = stored_records(path());
        if (found == old_records) {
            ++seen_old;
        } else if (found == both) {
            ++seen_both;
        } else {
            FAIL() << "round " << round << ": " << found.size() << " records";
        }
    }
    EXPECT_GT(seen_old, 0);
    EXPECT_GT(seen_both, 0) << "no append finished before a kill";
}

TEST_F(StoreKill, AnAppendOfManyRecordsCutShortByAFullDiskChangesNothing) {
    ASSERT_TRUE(create_store_if_missing(path()));
    ASSERT_TRUE(store.open(path()));
    ASSERT_TRUE(store.rewrite(numbered("OLD", 2)));
    store.close();
    const std::string bytes = read_bytes(path());
    // A child whose files may not grow past a few records stands in for a
    // full disk: the new file's write fails halfway.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t size = bytes.size() + 3 * 136;
        const rlimit cap{size, size};
        if (setrlimit(RLIMIT_FSIZE, &cap) != 0 || !store.open(path())) {
            _exit(2);
        }
        const bool appended = static_cast<bool>(store.append_records(numbered("NEW", 50)));
        const bool unchanged = store.count_records() == 2 && store.read_all_records().ok();
        _exit(appended ? 1 : unchanged ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: appended, 2: no start, 3: the open store changed";
    EXPECT_EQ(read_bytes(path()), bytes);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Danhao.edb"}) << "no temporary file is left";
}
