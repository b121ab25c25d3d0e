// The state file beside the store: round trip, entries of removed rows
// dropped, broken and foreign files set aside under a kept name and
// reported once, and the store never touched.
#include "saved/follow/state_file.h"
#include "tests/follow/follow_folder.h"
#include "tests/follow/state_samples.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kesvane {
namespace {

using follow_test::broken_state_texts;
using follow_test::BrokenStateText;
using follow_test::full_entry;
using follow_test::kNow;
using follow_test::read_bytes;
using follow_test::write_bytes;

class StateFile : public follow_test::FollowFolder {
protected:
    std::string path() const { return file(kStateFileName); }
};

TEST_F(StateFile, LivesBesideTheStore) {
    EXPECT_EQ(state_file_beside("/data/kesvane/Danhao.edb"), "/data/kesvane/Danhao.state.json");
    EXPECT_EQ(state_file_beside("Danhao.edb"), "Danhao.state.json");
    EXPECT_EQ(state_file_beside(""), "");
}

TEST_F(StateFile, RoundTripAndPruning) {
    FollowBook book;
    book.entries[{"1234567890", "zhongtong"}] = full_entry();
    book.entries[{"单号", "yunda"}].asks = {kNow};
    book.entries[{"GONE", "yunda"}].service_state = "0";
    // An ask older than the window goes at the write.
    book.entries[{"SF2012031501", "shunfeng"}].asks = {kNow - 90000, kNow - 100};
    const std::vector<TrackingRecord> rows = {
        {"1234567890", gbk("中通"), ""},
        {gbk("单号"), gbk("韵达"), ""},
        {"SF2012031501", gbk("顺丰"), ""},
        {"GONE", gbk("申通"), ""}, // same number, a courier that is not followed
    };
    ASSERT_TRUE(save_state_file(path(), book, rows, kNow));
    EXPECT_FALSE(book.entries.contains({"GONE", "yunda"}));
    const FollowKey sf{"SF2012031501", "shunfeng"};
    EXPECT_EQ(book.entries[sf].asks, std::vector<FollowTime>{kNow - 100});

    auto loaded = load_state_file(path(), kNow);
    ASSERT_TRUE(loaded) << loaded.failure().detail;
    EXPECT_EQ(loaded.value().set_aside_as, "");
    EXPECT_EQ(loaded.value().book, book);
    EXPECT_EQ(loaded.value().book.entries.size(), 3u);
    EXPECT_EQ(names(), (std::vector<std::string>{"Danhao.state.json"})) << "no temporary left";

    // The text is the program's format, readable by eye.
    const std::string text = read_bytes(path());
    EXPECT_EQ(text.rfind(R"({"entries":[)", 0), 0u);
    EXPECT_NE(text.find(R"("format":"kesvane-follow-state","version":1)"), std::string::npos);
}

TEST_F(StateFile, MissingFileIsAnEmptyBook) {
    auto loaded = load_state_file(path(), kNow);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded.value().book.entries.empty());
    EXPECT_EQ(loaded.value().set_aside_as, "");
    EXPECT_TRUE(names().empty());
}

TEST_F(StateFile, BrokenAndForeignFilesAreSetAsideOnce) {
    const std::string store_bytes = std::string("WEDB") + std::string(328, '\x07');
    for (const BrokenStateText& c : broken_state_texts()) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::string store = file("Danhao.edb");
        write_bytes(store, store_bytes);
        write_bytes(path(), c.bytes);
        auto loaded = load_state_file(path(), kNow);
        ASSERT_TRUE(loaded) << loaded.failure().detail;
        EXPECT_TRUE(loaded.value().book.entries.empty());
        const std::string aside = loaded.value().set_aside_as;
        EXPECT_EQ(loaded.value().set_aside_because.kind, FailureKind::parse);
        EXPECT_NE(loaded.value().set_aside_because.detail.find(path()), std::string::npos);
        // The name keeps the file's name and tells when.
        EXPECT_EQ(aside.rfind(path() + ".broken-", 0), 0u) << aside;
        EXPECT_EQ(read_bytes(aside), c.bytes);
        EXPECT_EQ(read_bytes(store), store_bytes);
        EXPECT_EQ(names().size(), 2u);
        // Reported once: the next start finds no file.
        auto again = load_state_file(path(), kNow);
        ASSERT_TRUE(again);
        EXPECT_EQ(again.value().set_aside_as, "");
    }
}

TEST_F(StateFile, ASecondBrokenFileInTheSameSecondKeepsTheFirst) {
    write_bytes(path(), "first");
    auto first = load_state_file(path(), kNow);
    write_bytes(path(), "second");
    auto second = load_state_file(path(), kNow);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.value().set_aside_as, second.value().set_aside_as);
    EXPECT_EQ(read_bytes(first.value().set_aside_as), "first");
    EXPECT_EQ(read_bytes(second.value().set_aside_as), "second");
}

TEST_F(StateFile, UnknownMembersAreIgnoredAndMissingOnesEmpty) {
    write_bytes(path(), R"({"format":"kesvane-follow-state","version":1,"later":{"x":[1]},)"
                        R"("entries":[{"number":"1","com":"yunda","colour":"red","asks":[5]}]})");
    auto loaded = load_state_file(path(), kNow);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value().set_aside_as, "");
    FollowBook expected;
    expected.entries[{"1", "yunda"}].asks = {5};
    EXPECT_EQ(loaded.value().book, expected);
}

TEST_F(StateFile, AFailedWriteLeavesTheOldFile) {
    FollowBook book;
    book.entries[{"1", "yunda"}].service_state = "0";
    const std::vector<TrackingRecord> rows = {{"1", gbk("韵达"), ""}};
    ASSERT_TRUE(save_state_file(path(), book, rows, kNow));
    const std::string before = read_bytes(path());
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only folder";
    }
    ASSERT_EQ(chmod(folder_.c_str(), 0500), 0);
    book.entries[{"1", "yunda"}].service_state = "3";
    const Done written = save_state_file(path(), book, rows, kNow);
    chmod(folder_.c_str(), 0700);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().kind, FailureKind::rewrite);
    EXPECT_NE(written.failure().detail.find(path()), std::string::npos);
    EXPECT_EQ(read_bytes(path()), before);
}

} // namespace
} // namespace kesvane
