// The state file beside the store: round trip, entries of removed rows
// dropped, broken and foreign files set aside under a kept name and
// reported once, a later version's file left alone, the store never
// touched; changes under the lock that copies share, and the state of a
// store in a folder that cannot be written kept in the user's state folder.
#include "saved/follow/state_file.h"
#include "saved/follow/state_text.h"
#include "tests/follow/follow_folder.h"
#include "tests/follow/state_samples.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kesvane {
namespace {

using follow_test::broken_state_texts;
using follow_test::BrokenStateText;
using follow_test::full_entry;
using follow_test::kNow;
using follow_test::read_bytes;
using follow_test::write_bytes;

// The fixture gives a fresh folder per test, and path() is the state file inside it.
class StateFile : public follow_test::FollowFolder {
protected:
    std::string path() const { return file(kStateFileName); }
};

TEST_F(StateFile, LivesBesideTheStore) {
    // The store's ".edb" extension is swapped for ".state.json", and an empty store path gives an
    // empty path.
    EXPECT_EQ(state_file_beside("/data/kesvane/Danhao.edb"), "/data/kesvane/Danhao.state.json");
    EXPECT_EQ(state_file_beside("Danhao.edb"), "Danhao.state.json");
    EXPECT_EQ(state_file_beside(""), "");
}

// Saving prunes the caller's book in place. {GONE, yunda} matches no row, since that row's courier
// 申通 has no code, so it is removed. The ask made 90000 s ago is past the 86400 s window and goes,
// while the one 100 s old stays.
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
    // The loaded book equals the pruned book, which shows the save changed `book` itself.
    EXPECT_EQ(loaded.value().book, book);
    EXPECT_EQ(loaded.value().book.entries.size(), 3u);
    EXPECT_EQ(names(), (std::vector<std::string>{"Danhao.state.json"})) << "no temporary left";

    // The text is the program's format, readable by eye.
    const std::string text = read_bytes(path());
    // rfind at position 0 tests for a prefix, so "entries" is written first and format and version
    // after it.
    EXPECT_EQ(text.rfind(R"({"entries":[)", 0), 0u);
    EXPECT_NE(text.find(R"("format":"kesvane-follow-state","version":1)"), std::string::npos);
}

// A missing file is not an error, and loading it creates no file.
TEST_F(StateFile, MissingFileIsAnEmptyBook) {
    auto loaded = load_state_file(path(), kNow);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded.value().book.entries.empty());
    EXPECT_EQ(loaded.value().set_aside_as, "");
    EXPECT_TRUE(names().empty());
}

// The fake store's bytes prove the store is never touched. TearDown and SetUp give each broken
// text an empty folder.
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
        // Only the store and the aside remain, so no state file is recreated.
        EXPECT_EQ(names().size(), 2u);
        // Reported once: the next start finds no file.
        auto again = load_state_file(path(), kNow);
        ASSERT_TRUE(again);
        EXPECT_EQ(again.value().set_aside_as, "");
    }
}

// Both set-asides happen at the same kNow, yet they get different names, so the second does not
// overwrite the first.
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

// Unknown members, both at the top and inside an entry, are ignored rather than refused.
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

// A saved file is made first so that there is something to keep.
TEST_F(StateFile, AFailedWriteLeavesTheOldFile) {
    FollowBook book;
    book.entries[{"1", "yunda"}].service_state = "0";
    const std::vector<TrackingRecord> rows = {{"1", gbk("韵达"), ""}};
    ASSERT_TRUE(save_state_file(path(), book, rows, kNow));
    const std::string before = read_bytes(path());
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only folder";
    }
    // A folder at 0500 cannot take new files, so the write fails with the rewrite kind and the
    // path in its detail.
    ASSERT_EQ(chmod(folder_.c_str(), 0500), 0);
    book.entries[{"1", "yunda"}].service_state = "3";
    const Done written = save_state_file(path(), book, rows, kNow);
    // The folder is made writable again before any assertion can stop the test, so TearDown can
    // still remove it.
    chmod(folder_.c_str(), 0700);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().kind, FailureKind::rewrite);
    EXPECT_NE(written.failure().detail.find(path()), std::string::npos);
    EXPECT_EQ(read_bytes(path()), before);
}

// Runs `check` in a child process, as an ordinary user when this is root
// (root writes into any folder); whether it passed.
bool in_child_as_ordinary_user(const std::function<bool()>& check) {
    // In the child, an exit of 2 means the drop to uid/gid 65534 failed, and 1 means `check` was
    // false. _exit skips the child's own test teardown.
    const pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(2);
        }
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as not passed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const FollowKey kKey{"ZTO2012031501", "zhongtong"};

// A version-2 file is flagged newer and read as an empty book, but it is not set aside. Every
// later write path refuses it: claim_ask fails with refused, and count_ask and write_merged_state
// fail. Its bytes stay exactly as written.
TEST_F(StateFile, ALaterVersionsFileIsLeftAsItIs) {
    const std::string later =
        R"({"format":"kesvane-follow-state","version":2,"entries":[{"number":"1","com":"yunda",)"
        R"("asks":[5],"shelf":"B3"}]})";
    write_bytes(path(), later);
    auto loaded = load_state_file(path(), kNow);
    ASSERT_TRUE(loaded) << loaded.failure().detail;
    EXPECT_TRUE(loaded.value().newer);
    EXPECT_TRUE(loaded.value().book.entries.empty());
    EXPECT_EQ(loaded.value().set_aside_as, "");

    FollowBook book;
    book.entries[kKey].service_state = "0";
    const auto claimed = claim_ask(path(), kKey, nullptr, kNow);
    ASSERT_FALSE(claimed);
    EXPECT_EQ(claimed.failure().kind, FailureKind::refused);
    EXPECT_FALSE(count_ask(path(), kKey, kNow));
    EXPECT_FALSE(write_merged_state(path(), book, {}, kNow));
    EXPECT_EQ(read_bytes(path()), later);
    for (const std::string& name : names()) {
        EXPECT_EQ(name.find(".broken"), std::string::npos) << name;
    }
}

// claim_ask writes the ask before any query. on_disk is the book the file now holds.
TEST_F(StateFile, AnAskIsCountedOnDiskBeforeItIsMade) {
    const auto first = claim_ask(path(), kKey, nullptr, kNow);
    ASSERT_TRUE(first) << first.failure().detail;
    EXPECT_EQ(first.value().verdict, SkipReason::none);
    // Counted though no answer ever comes (the ask was stopped).
    auto loaded = load_state_file(path(), kNow);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value().book.entries[kKey].asks, std::vector<FollowTime>{kNow});
    EXPECT_EQ(first.value().on_disk, loaded.value().book);

    // A copy that knows nothing of it yet is told no, and nothing is added.
    const std::string before = read_bytes(path());
    // 60 s later the same key is told asked_recently, and the file's bytes do not change.
    const auto second = claim_ask(path(), kKey, nullptr, kNow + 60);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value().verdict, SkipReason::asked_recently);
    EXPECT_EQ(read_bytes(path()), before);

    // A query the user makes is counted whatever the limits say.
    ASSERT_TRUE(count_ask(path(), kKey, kNow + 120));
    loaded = load_state_file(path(), kNow + 120);
    EXPECT_EQ(loaded.value().book.entries[kKey].asks, (std::vector<FollowTime>{kNow, kNow + 120}));
}

// Six forked children claim the same key at the same instant. Each exits 0 if it was let ask, 1 if
// told no, and 2 if the claim itself failed. Exactly one may ask, and the file holds a single ask.
TEST_F(StateFile, CopiesAskingAtOnceAskEachNumberOnce) {
    constexpr int kCopies = 6;
    std::vector<pid_t> children;
    for (int copy = 0; copy < kCopies; ++copy) {
        const pid_t child = fork();
        if (child == 0) {
            const auto claimed = claim_ask(path(), kKey, nullptr, kNow);
            _exit(!claimed ? 2 : claimed.value().verdict == SkipReason::none ? 0 : 1);
        }
        children.push_back(child);
    }
    int asked = 0;
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2);
        asked += WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(asked, 1);
    auto loaded = load_state_file(path(), kNow);
    EXPECT_EQ(loaded.value().book.entries[kKey].asks, std::vector<FollowTime>{kNow});
}

// Keys passed as dropped leave the file. For a key on both sides, the entry with the later
// checked_at wins, here kNow - 10 over kNow - 2000, and the asks of both sides are joined in time
// order. Keys only on disk are kept. A broken or missing file adds nothing.
TEST_F(StateFile, OnlyDroppedEntriesLeaveAMergedWrite) {
    const FollowKey mine{"MINE", "yunda"};
    const FollowKey gone{"GONE", "yunda"};
    const FollowKey theirs{"THEIRS", "yunda"};
    FollowEntry answered;
    answered.service_state = "5";
    answered.checked_at = kNow - 10;
    answered.asks = {kNow - 10};
    FollowEntry older;
    older.service_state = "0";
    older.checked_at = kNow - 2000;
    older.asks = {kNow - 2000};
    FollowBook other_copy;
    other_copy.entries[theirs] = older;
    other_copy.entries[kKey] = answered; // answered there after this copy's answer
    struct Case {
        const char* what;
        std::string on_disk; // what the file holds when this copy writes
        bool other_wrote;
    };
    const std::vector<Case> cases = {
        {"no file", "", false},
        {"a broken file", state_text(other_copy).substr(0, 30), false},
        {"a file with fewer entries", state_text(other_copy), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path());
        if (!c.on_disk.empty()) {
            write_bytes(path(), c.on_disk);
        }
        FollowBook book;
        book.entries[mine] = older;
        book.entries[gone] = older;
        book.entries[kKey] = older;
        ASSERT_TRUE(write_merged_state(path(), book, {gone}, kNow));
        auto loaded = load_state_file(path(), kNow);
        ASSERT_TRUE(loaded);
        const auto& entries = loaded.value().book.entries;
        EXPECT_TRUE(entries.contains(mine));
        EXPECT_FALSE(entries.contains(gone));
        EXPECT_EQ(entries.contains(theirs), c.other_wrote);
        if (c.other_wrote) {
            // The later answer wins; the asks of both count.
            EXPECT_EQ(entries.at(kKey).service_state, "5");
            EXPECT_EQ(entries.at(kKey).asks, (std::vector<FollowTime>{kNow - 2000, kNow - 10}));
        }
        // The merged result is also written back into the caller's book.
        EXPECT_EQ(loaded.value().book, book);
    }
}

// The store folder is read-only at 0555, so the state goes under $XDG_STATE_HOME/kesvane. The test
// folder at 0755 and the state home at 0777 let the ordinary-user child reach and write them.
// setenv comes before the fork so the children inherit it. The second child, a fresh process,
// finds the first child's ask and is told asked_recently.
TEST_F(StateFile, AStoreInAFolderThatCannotBeWrittenKeepsItsStateInTheStateFolder) {
    namespace fs = std::filesystem;
    const std::string store_folder = file("readonly");
    const std::string state_home = file("state");
    fs::create_directories(store_folder);
    fs::create_directories(state_home);
    write_bytes(store_folder + "/Danhao.edb", "WEDB");
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(state_home.c_str(), 0777), 0);
    ASSERT_EQ(chmod(store_folder.c_str(), 0555), 0);
    const std::string store = store_folder + "/Danhao.edb";
    const std::string expected = state_home + "/kesvane/" + kStateFileName;
    setenv("XDG_STATE_HOME", state_home.c_str(), 1);
    // A run asks; the next run, started anew, finds the ask and waits.
    const auto place_then_claim = [&](SkipReason wanted) {
        return in_child_as_ordinary_user([&] {
            const StatePlace place = state_place_for(store);
            if (place.path != expected || !place.away_from_store) {
                return false;
            }
            const auto claimed = claim_ask(place.path, kKey, nullptr, kNow);
            return claimed && claimed.value().verdict == wanted;
        });
    };
    EXPECT_TRUE(place_then_claim(SkipReason::none));
    EXPECT_TRUE(place_then_claim(SkipReason::asked_recently));
    unsetenv("XDG_STATE_HOME");
    chmod(store_folder.c_str(), 0755);
    EXPECT_EQ(read_bytes(store), "WEDB");
    EXPECT_FALSE(fs::exists(store_folder + "/" + kStateFileName));
    EXPECT_TRUE(fs::exists(expected));
    // A folder that can be written keeps it beside the store.
    EXPECT_EQ(state_place_for(store).path, store_folder + "/" + kStateFileName);
    EXPECT_FALSE(state_place_for(store).away_from_store);
}

// The same round-trip check as in the state text's own tests.
TEST(StateText, ReadsWhatItWrites) {
    FollowBook book;
    book.entries[{"a", "yunda"}] = full_entry();
    book.entries[{"b", "FEDEX"}] = FollowEntry{};
    auto parsed = parse_state_text(state_text(book));
    ASSERT_TRUE(parsed) << parsed.failure().detail;
    EXPECT_EQ(parsed.value(), book);
}

} // namespace
} // namespace kesvane
