// Store objects side by side: each holds its own open store, a write
// through one object's memory map tells others by the file's times and its
// fingerprint, and the outcomes of the operations on an open store.
#include "saved/store/record_store.h"
#include "saved/store/store_fingerprint.h"
#include "tests/store/store_bytes.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

using namespace kesvane;
using namespace store_test;

namespace {

// Every test starts from a store at path() with two records, A1 with ZTO and B2 with EMS, written
// again in SetUp so that no test sees what an earlier one wrote.
class StoreObjects : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        write_bytes(path(), store_head(2, 36, 136, tracking_fields()) +
                                record(34, {"A1", "ZTO", ""}) + record(35, {"B2", "EMS", ""}));
    }
};

// Gives the number field of each record in file order, so that a whole store can be checked
// against an expected list in one EXPECT_EQ.
std::vector<std::string> numbers_in(RecordStore& store) {
    std::vector<std::string> numbers;
    auto records = store.read_all_records();
    for (const TrackingRecord& record : records.value()) {
        numbers.push_back(record.number);
    }
    return numbers;
}

// The zero-initialised stat buffer means a failed stat gives a time of zero seconds, zero
// nanoseconds.
timespec modified_at(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtim;
}

// Puts the file's times an hour back, so that any touch moves them on.
void age(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    // Index 0 is the access time and 1 the modification time; nanoseconds are set to 0 and seconds
    // go back 3600, so any later write compares greater on seconds alone.
    const timespec old[2] = {{info.st_atim.tv_sec - 3600, 0}, {info.st_mtim.tv_sec - 3600, 0}};
    utimensat(AT_FDCWD, path.c_str(), old, 0);
}

} // namespace

// Two objects on two files keep separate counts and current records, a third may open a file
// another already has open, and an object that is already open refuses a second open.
TEST_F(StoreObjects, EachObjectKeepsItsOwnStoreAndCurrentRecord) {
    write_bytes(path("other.edb"), store_head(0, 34, 136, tracking_fields()));
    RecordStore first;
    RecordStore second;
    ASSERT_TRUE(first.open(path()));
    ASSERT_TRUE(second.open(path("other.edb")));
    EXPECT_EQ(first.count_records(), 2);
    EXPECT_EQ(second.count_records(), 0);
    // Record numbers count from 1, so this makes B2 current in first, and second's append must not
    // move it.
    ASSERT_TRUE(first.go_to_record(2));
    ASSERT_TRUE(second.append_blank());
    EXPECT_EQ(first.read_record().number, "B2") << "the other object's append moves nothing here";
    // The same file in two objects: two openings, not one refused.
    RecordStore third;
    EXPECT_TRUE(third.open(path()));
    EXPECT_FALSE(first.open(path())) << "opening its own open store again is refused";
    first.close();
    EXPECT_FALSE(first.is_open());
    // Closing first leaves third's opening of the same file readable, with both records.
    EXPECT_EQ(third.count_records(), 2);
}

TEST_F(StoreObjects, AnInPlaceWriteTouchesTheFileTimesAndChangesItsFingerprint) {
    const Outcome<StoreFingerprint> before = fingerprint_file(path());
    ASSERT_TRUE(before);
    age(path());
    // The baseline for the write below: an hour back, with no nanoseconds, so the comparison on
    // tv_sec is meaningful.
    const timespec aged = modified_at(path());

    RecordStore writer;
    ASSERT_TRUE(writer.open(path()));
    ASSERT_TRUE(writer.go_to_record(1));
    // The edited record keeps its fixed size, which is why the size in the fingerprint is expected
    // unchanged while the fingerprint itself is not.
    ASSERT_TRUE(writer.modify_record("A1-EDITED", "ZTO", "note"));
    writer.close();

    RecordStore fresh;
    ASSERT_TRUE(fresh.open(path()));
    EXPECT_EQ(numbers_in(fresh), (std::vector<std::string>{"A1-EDITED", "B2"}));
    const timespec touched = modified_at(path());
    EXPECT_GT(touched.tv_sec, aged.tv_sec) << "a write through the map moves the file's time on";
    const Outcome<StoreFingerprint> after = fingerprint_file(path());
    ASSERT_TRUE(after);
    EXPECT_EQ(after.value().size, before.value().size);
    EXPECT_NE(after.value(), before.value()) << "the same size, other bytes: another print";

    // Reading alone touches nothing.
    age(path());
    // Aged again so that only a touch by the reader below could move the time.
    const timespec read_only = modified_at(path());
    RecordStore looker;
    ASSERT_TRUE(looker.open(path()));
    static_cast<void>(looker.read_all_records());
    looker.close();
    EXPECT_EQ(modified_at(path()).tv_sec, read_only.tv_sec);
}

TEST_F(StoreObjects, ARewriteByAnotherObjectLeavesThisOneOnTheFileItOpened) {
    RecordStore stale;
    ASSERT_TRUE(stale.open(path()));
    RecordStore other;
    ASSERT_TRUE(other.open(path()));
    // The rewrite puts a new file in the store's place, while stale still reads the file it opened
    // before.
    ASSERT_TRUE(other.rewrite({{"NEW1", "ZTO", ""}, {"A1", "ZTO", ""}, {"B2", "EMS", ""}}));
    other.close();
    // This object still maps the file it opened, which the rename took out
    // of its place: what it reads is no longer the store. Whoever writes
    // from what it read earlier must open the file again first.
    EXPECT_EQ(numbers_in(stale), (std::vector<std::string>{"A1", "B2"}));
    stale.close();
    // Only a fresh open sees the three records the rewrite left.
    ASSERT_TRUE(stale.open(path()));
    EXPECT_EQ(numbers_in(stale), (std::vector<std::string>{"NEW1", "A1", "B2"}));
}

// Each case starts again from the same starting bytes, acts through one object, closes it, and
// reads the result back through a second object, so only what reached the file counts.
TEST_F(StoreObjects, OperationsOnAnOpenStoreGiveTheirOutcomes) {
    struct Case {
        const char* what;
        std::function<Done(RecordStore&)> act;
        bool ok;
        // Compared only when both the outcome and the case say failure.
        FailureKind kind; // when not ok
        std::vector<std::string> numbers_after;
    };
    const std::vector<Case> cases = {
        {"append", [](RecordStore& s) { return s.append_blank(); }, true, {}, {"A1", "B2", ""}},
        {"write a field",
         [](RecordStore& s) {
             // Without this the act would hit record 1, the current record after open, as the
             // modify case shows: A1 becomes M.
             s.go_to_record(2);
             return s.write_field(number_field(), "X");
         },
         true,
         {},
         {"A1", "X"}},
        {"write a field that is not there",
         [](RecordStore& s) { return s.write_field("nope", "X"); },
         false,
         FailureKind::refused,
         {"A1", "B2"}},
        {"modify",
         [](RecordStore& s) { return s.modify_record("M", "N", "O"); },
         true,
         {},
         {"M", "B2"}},
        {"mark without purging",
         [](RecordStore& s) { return s.mark_deleted(); },
         true,
         {},
         {"A1", "B2"}},
        {"mark and purge",
         [](RecordStore& s) {
             const Done marked = s.mark_deleted();
             // The purge runs only if the mark succeeded; otherwise the mark's failure is the
             // outcome, so a failed mark is never hidden.
             return marked ? s.purge_marked() : marked;
         },
         true,
         {},
         {"B2"}},
        {"clear", [](RecordStore& s) { return s.clear(); }, true, {}, {}},
        {"rewrite",
         [](RecordStore& s) {
             // All records are replaced by the one given, so the store afterwards holds R alone.
             return s.rewrite({{"R", "", ""}});
         },
         true,
         {},
         {"R"}},
        {"write in place",
         [](RecordStore& s) {
             // One record given overwrites record 1 only and leaves B2 in place, unlike rewrite.
             return s.write_in_place({{"P", "", ""}});
         },
         true,
         {},
         {"P", "B2"}},
    };
    const std::string start = read_bytes(path());
    for (const Case& c : cases) {
        write_bytes(path(), start);
        RecordStore store;
        ASSERT_TRUE(store.open(path())) << c.what;
        const Done done = c.act(store);
        EXPECT_EQ(done.ok(), c.ok) << c.what;
        // Both must be false; a wrong success is already reported by the check above.
        if (!done.ok() && !c.ok) {
            EXPECT_EQ(done.failure().kind, c.kind) << c.what;
        }
        store.close();
        RecordStore check;
        ASSERT_TRUE(check.open(path())) << c.what;
        EXPECT_EQ(numbers_in(check), c.numbers_after) << c.what;
    }
}

TEST_F(StoreObjects, ReadingAStoreFileGivesItsRecordsOrTheCause) {
    const Outcome<std::vector<TrackingRecord>> read = read_store_file(path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value().size(), 2u);
    EXPECT_EQ(read.value()[1].company, "EMS");

    const Outcome<std::vector<TrackingRecord>> missing = read_store_file(path("missing.edb"));
    ASSERT_FALSE(missing);
    // A missing file fails as an open failure, and the detail names the file so a notice can show
    // it.
    EXPECT_EQ(missing.failure().kind, FailureKind::open);
    EXPECT_NE(missing.failure().detail.find("missing.edb"), std::string::npos);

    write_bytes(path("garbage.edb"), "garbage");
    EXPECT_FALSE(read_store_file(path("garbage.edb")));

    RecordStore closed;
    // An object that was never opened gives a failure, not an empty list.
    EXPECT_FALSE(closed.read_all_records());
}
