// The store on each system's own file rules: a folder named in Chinese with
// a space, a writer killed in the middle of a rewrite by another process, and
// on Windows a store file that someone else holds open while it is replaced.
#include "saved/store/record_store.h"

#include "platform/file_access.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/store/child_process.h"
#include "tests/store/store_bytes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace kesvane;
using namespace store_test;
using platform::native_path;

namespace {

constexpr const char* kChildStore = "KESVANE_TEST_CHILD_STORE";
constexpr const char* kChildTest = "StorePlatformChild.RewritesUntilKilled";

std::vector<TrackingRecord> stored_records(const std::string& path) {
    auto records = read_store_file(path);
    return records ? records.value() : std::vector<TrackingRecord>{};
}

bool add(RecordStore& store, const std::string& number) {
    return store.append_blank() && store.write_field(gbk("单号"), number) &&
           store.write_field(gbk("公司"), gbk("中通")) && store.write_field(gbk("备注"), number);
}

std::string bytes_of(const std::string& path) {
    std::ifstream in(native_path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(native_path(path), error);
}

class StorePlatform : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        chinese_folder_ = folder() + "/快递 查询";
        std::filesystem::create_directory(native_path(chinese_folder_));
        store_ = chinese_folder_ + "/Danhao.edb";
        ASSERT_TRUE(create_store_if_missing(store_));
    }
    void TearDown() override {
        platform::set_replace_wait({});
        StoreTest::TearDown();
    }
    // The temporary files of rewrites left beside the store.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        for (const std::string& name : platform::folder_entries(chinese_folder_)) {
            if (name.rfind("Danhao.edb.tmp-", 0) == 0) {
                found.push_back(name);
            }
        }
        return found;
    }

    std::string chinese_folder_;
    std::string store_;
    std::mt19937 random_{std::random_device{}()};
};

} // namespace

TEST_F(StorePlatform, AStoreInAFolderNamedInChineseTakesAppendsAndARewrite) {
    const auto entries = platform::folder_entries(folder());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "快递 查询"), entries.end())
        << "the folder's name as the system lists it";
    EXPECT_EQ(bytes_of(store_), empty_store_template());

    ASSERT_TRUE(store.open(store_));
    ASSERT_TRUE(add(store, "A1"));
    ASSERT_TRUE(add(store, "A2"));
    ASSERT_EQ(store.count_records(), 2);
    auto expected = numbered("NEW", 4);
    ASSERT_TRUE(store.rewrite(expected));
    ASSERT_TRUE(add(store, "A3"));
    expected.push_back({"A3", gbk("中通"), "A3"});
    store.close();

    EXPECT_EQ(stored_records(store_), expected);
    EXPECT_TRUE(temporaries().empty());
}

// The child: opens the store named in the environment, says so with a file
// beside it, and rewrites the store, one content then the other, until it
// is killed.
TEST(StorePlatformChild, RewritesUntilKilled) {
    const std::string path = environment_value(kChildStore);
    if (path.empty()) {
        GTEST_SKIP() << "runs only as the child of a kill test";
    }
    const auto old_records = numbered("OLD", 300);
    const auto new_records = numbered("NEW", 500);
    RecordStore store;
    ASSERT_TRUE(store.open(path));
    std::ofstream(native_path(path + ".ready")) << "ready";
    for (bool next_is_new = true;; next_is_new = !next_is_new) {
        // Killed at any moment: what the calls return is never seen.
        static_cast<void>(store.rewrite(next_is_new ? new_records : old_records));
    }
}

TEST_F(StorePlatform, AWriterKilledDuringRewritesLeavesTheOldOrTheNewRecords) {
    const auto old_records = numbered("OLD", 300);
    const auto new_records = numbered("NEW", 500);
    ASSERT_TRUE(store.open(store_));
    // The kills are spread over about three rewrites.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(store.rewrite(new_records));
    ASSERT_TRUE(store.rewrite(old_records));
    const auto one_rewrite = (std::chrono::steady_clock::now() - start) / 2;
    store.close();
    std::uniform_int_distribution<long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(one_rewrite * 3).count() + 100);

    int seen_new = 0;
    for (int round = 0; round < 30; ++round) {
        platform::remove_file(store_ + ".ready");
        ChildProcess child(kChildTest, kChildStore, store_);
        ASSERT_TRUE(child.started());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!exists(store_ + ".ready")) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit)
                << "the child did not open the store";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random_)));
        ASSERT_TRUE(child.kill()) << "round " << round << ": the child ended by itself";

        const auto found = stored_records(store_);
        if (found == new_records) {
            ++seen_new;
        } else if (found != old_records) {
            FAIL() << "round " << round << ": " << found.size() << " records";
        }
    }
    EXPECT_GT(seen_new, 0) << "no rewrite finished before a kill";

    // The killed writers' temporary files go with the next rewrite: none of
    // their writers runs any more.
    ASSERT_TRUE(store.open(store_));
    ASSERT_TRUE(store.rewrite(old_records));
    store.close();
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(StorePlatform, AFileLockedThroughOneDescriptorIsRefusedThroughAnother) {
    // Copies of the program share the parcel states through such a lock.
    const std::string lock_file = chinese_folder_ + "/Danhao.state.json.lock";
    const int first = platform::open_file(lock_file, platform::OpenFor::writing_afresh);
    const int second = platform::open_file(lock_file, platform::OpenFor::writing_afresh);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(platform::try_lock_file(first));
    EXPECT_FALSE(platform::try_lock_file(second));
    EXPECT_EQ(errno, EWOULDBLOCK);
    platform::unlock_file(first);
    EXPECT_TRUE(platform::try_lock_file(second));
    platform::close_file(second);
    // Closing lets go too.
    EXPECT_TRUE(platform::try_lock_file(first));
    platform::close_file(first);
}

#ifdef _WIN32

namespace {

// Another program reading the store (a virus scanner, an indexer, a second
// copy of an old version) without letting others remove or rename it.
HANDLE hold_open(const std::string& path) {
    return CreateFileW(native_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

TEST_F(StorePlatform, ReplacingAStoreHeldOpenElsewhereIsRetriedThenRefusedWithTheOldFileIntact) {
    ASSERT_TRUE(store.open(store_));
    ASSERT_TRUE(add(store, "N1"));
    ASSERT_TRUE(add(store, "N2"));
    const std::string before = bytes_of(store_);
    const HANDLE holder = hold_open(store_);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    int waits = 0;
    platform::set_replace_wait([&](int) { ++waits; });

    const Done refused = store.rewrite(numbered("NEW", 3));
    CloseHandle(holder);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind, FailureKind::rewrite);
    EXPECT_EQ(waits, platform::kReplaceTries - 1);
    EXPECT_EQ(bytes_of(store_), before);
    EXPECT_TRUE(temporaries().empty());

    // The store stays open and writable, and the next rewrite goes through.
    ASSERT_TRUE(add(store, "N3"));
    EXPECT_EQ(store.count_records(), 3);
    ASSERT_TRUE(store.rewrite(numbered("NEW", 3)));
    store.close();
    EXPECT_EQ(stored_records(store_), numbered("NEW", 3));
}

TEST_F(StorePlatform, AHolderThatLetsGoWhileTheReplacementWaitsIsWaitedFor) {
    ASSERT_TRUE(store.open(store_));
    ASSERT_TRUE(add(store, "N1"));
    HANDLE holder = hold_open(store_);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    int waits = 0;
    platform::set_replace_wait([&](int attempt) {
        ++waits;
        if (attempt == 2) {
            CloseHandle(holder);
        }
    });

    ASSERT_TRUE(store.rewrite(numbered("NEW", 3)));
    EXPECT_EQ(waits, 2);
    store.close();
    EXPECT_EQ(stored_records(store_), numbered("NEW", 3));
}

TEST_F(StorePlatform, ARunningWritersTemporaryFileIsKeptAndSweptOnceItsWriterLetsGo) {
    // Named as another process's: on Windows the writer's lock, not the
    // process id, tells whether it still runs.
    const std::string temporary = chinese_folder_ + "/Danhao.edb.tmp-4-1";
    const int fd = platform::open_file(temporary, platform::OpenFor::creating_new);
    ASSERT_GE(fd, 0);
    platform::mark_as_being_written(fd);
    ASSERT_TRUE(store.open(store_));
    ASSERT_TRUE(store.rewrite(numbered("NEW", 2)));
    EXPECT_TRUE(exists(temporary));

    platform::close_file(fd);
    ASSERT_TRUE(store.rewrite(numbered("NEW", 3)));
    EXPECT_FALSE(exists(temporary));
}

#endif
