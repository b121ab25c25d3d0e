// The store operations on real files: results, current record and the bytes
// every operation leaves in the file.
#include "saved/store/record_store.h"
#include "tests/store/store_bytes.h"

#include <climits>
#include <sys/stat.h>

using namespace kesvane;
using namespace store_test;

namespace {

// One record's number, company and note text, in that order.
struct Row {
    std::string number, company, note;
};

// Walks the records by count rather than until go_next fails, because go_next returns false on the
// last record without moving. Afterwards the last record is current.
std::vector<Row> all_rows(kesvane::RecordStore& store) {
    std::vector<Row> rows;
    const int count = store.count_records();
    store.go_first();
    for (int i = 0; i < count; ++i) {
        rows.push_back({store.read_field(gbk("单号")), store.read_field(gbk("公司")),
                        store.read_field(gbk("备注"))});
        store.go_next();
    }
    return rows;
}

// Only the number of each record, in store order; used to compare record order.
std::vector<std::string> numbers(kesvane::RecordStore& store) {
    std::vector<std::string> out;
    for (const Row& row : all_rows(store)) {
        out.push_back(row.number);
    }
    return out;
}

// The && chain stops at the first failing step, so if the append fails no field write is tried.
// The function returns true only when all four steps succeed.
bool add(kesvane::RecordStore& store, const std::string& number,
         const std::string& company = gbk("中通"), const std::string& note = "") {
    return store.append_blank() && store.write_field(gbk("单号"), number) &&
           store.write_field(gbk("公司"), company) && store.write_field(gbk("备注"), note);
}

class RecordStoreTest : public StoreTest {
protected:
    // Every test starts with a store file at path(); the first test shows that its bytes equal
    // empty_store_template().
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(create_store_if_missing(path()));
    }
    // A store holding `count` records numbered "N1", "N2", ...
    void fill(int count) {
        // The store is left open, with the last added record current.
        ASSERT_TRUE(store.open(path()));
        for (int i = 1; i <= count; ++i) {
            ASSERT_TRUE(add(store, "N" + std::to_string(i)));
        }
    }
};

} // namespace

TEST_F(RecordStoreTest, EveryOperationFailsWithNoStoreOpen) {
    // Opening a missing file fails and leaves no store open, so every call below fails, or returns
    // 0 or "".
    EXPECT_FALSE(store.open(path("missing.edb")));
    EXPECT_EQ(store.count_records(), 0);
    EXPECT_FALSE(store.go_first());
    EXPECT_FALSE(store.go_next());
    EXPECT_FALSE(store.go_to_record(1));
    EXPECT_FALSE(store.append_blank());
    EXPECT_EQ(store.read_field(gbk("单号")), "");
    EXPECT_FALSE(store.write_field(gbk("单号"), "1"));
    EXPECT_FALSE(store.modify_record("1", "2", "3"));
    EXPECT_FALSE(store.mark_deleted());
    EXPECT_FALSE(store.purge_marked());
    EXPECT_FALSE(store.clear());
    EXPECT_FALSE(store.rewrite({}));
    store.close();
    // None of the failed calls touched the store file at path().
    EXPECT_EQ(read_bytes(path()), empty_store_template());
}

TEST_F(RecordStoreTest, AppendsCarrySerialNumbersAndWriteThrough) {
    ASSERT_TRUE(store.open(path()));
    ASSERT_TRUE(store.append_blank());
    EXPECT_EQ(store.count_records(), 1);
    // The blank record is in the file before any field is written.
    EXPECT_EQ(read_bytes(path()), store_head(1, 35, 136, tracking_fields()) + record(34, {}));
    ASSERT_TRUE(store.write_field(gbk("单号"), "1234567890"));
    ASSERT_TRUE(store.write_field(gbk("公司"), gbk("圆通")));
    ASSERT_TRUE(store.write_field(gbk("备注"), gbk("给妈妈的")));
    ASSERT_TRUE(add(store, "SF001", gbk("顺丰")));
    EXPECT_EQ(store.read_field(gbk("单号")), "SF001") << "the added record is current";
    // Every change is in the file while the store is still open.
    EXPECT_EQ(read_bytes(path()), store_head(2, 36, 136, tracking_fields()) +
                                      record(34, {"1234567890", gbk("圆通"), gbk("给妈妈的")}) +
                                      record(35, {"SF001", gbk("顺丰"), ""}));
    store.close();
    // Reopening reads everything from the file, so the note found here shows the text really
    // reached the disk.
    ASSERT_TRUE(store.open(path()));
    ASSERT_EQ(all_rows(store).size(), 2u);
    EXPECT_EQ(all_rows(store)[0].note, gbk("给妈妈的"));
}

// The field widths in bytes are 20 for the number, 12 for the company and 100 for the note; with
// the 4-byte serial word they add up to the 136-byte record. Fifty-one GBK characters take 102
// bytes and read back as the first 100. With "x" in front there are 103 bytes, and the cut leaves
// half a character at the end.
TEST_F(RecordStoreTest, TextsAreCutAtTheFieldWidthInBytes) {
    std::string chinese_51;
    for (int i = 0; i < 51; ++i) {
        chinese_51 += gbk("备");
    }
    const std::string number_21 = "123456789012345678901";
    const std::string number_20 = "12345678901234567890";
    struct Case {
        const char* what;
        std::string field, text, read_back;
    } cases[] = {
        {"21-byte number", gbk("单号"), number_21, number_20},
        {"20-byte number", gbk("单号"), number_20, number_20},
        {"51 Chinese characters", gbk("备注"), chinese_51, chinese_51.substr(0, 100)},
        {"cut inside a character", gbk("备注"), "x" + chinese_51,
         ("x" + chinese_51).substr(0, 100)},
        {"13-byte company", gbk("公司"), "ABCDEFGHIJKLM", "ABCDEFGHIJKL"},
        {"empty", gbk("备注"), "", ""},
        {"embedded zero", gbk("单号"), std::string("AB\0CD", 5), "AB"},
    };
    ASSERT_TRUE(store.open(path()));
    for (const Case& c : cases) {
        ASSERT_TRUE(store.append_blank());
        // A longer number is written first, so the number cases also show that a shorter write
        // leaves none of the old bytes behind.
        ASSERT_TRUE(store.write_field(gbk("单号"), "previous text to overwrite"));
        ASSERT_TRUE(store.write_field(c.field, c.text)) << c.what;
        EXPECT_EQ(store.read_field(c.field), c.read_back) << c.what;
    }
    store.close();
    ASSERT_TRUE(store.open(path()));
    // Record 2 is the case with the 20-byte number, and the overlong 21-byte number in record 1
    // was cut to 20.
    ASSERT_TRUE(store.go_to_record(2));
    EXPECT_EQ(store.read_field(gbk("单号")), number_20) << "read back whole after reopening";
    const std::string file = read_bytes(path());
    // The header is 332 bytes, the next 136 bytes are record 1, and +4 skips record 2's serial
    // word. The number fills all 20 bytes with no zero after it.
    EXPECT_EQ(file.substr(332 + 136 + 4, 20), number_20) << "no terminating zero";
    // Record 7, the embedded-zero case, holds all five bytes written, with the rest of the field
    // filled with zeros; reading stops at the first zero, giving "AB".
    EXPECT_EQ(file.substr(332 + 136 * 6 + 4, 20), std::string("AB\0CD", 5) + std::string(15, '\0'));
}

TEST_F(RecordStoreTest, GoToRecordClampsAndGoNextStopsAtTheLast) {
    fill(3);
    // Values below 1, down to INT_MIN, go to record 1; values above the count, up to INT_MAX, go
    // to the last record. Every call returns true while records exist.
    const std::pair<int, std::string> targets[] = {
        {0, "N1"}, {-7, "N1"}, {2, "N2"}, {3, "N3"}, {4, "N3"}, {INT_MAX, "N3"}, {INT_MIN, "N1"}};
    for (const auto& [n, number] : targets) {
        EXPECT_TRUE(store.go_to_record(n));
        EXPECT_EQ(store.read_field(gbk("单号")), number) << n;
    }
    store.go_to_record(3);
    // go_next on the last record returns false and leaves it current.
    EXPECT_FALSE(store.go_next());
    EXPECT_EQ(store.read_field(gbk("单号")), "N3");
    EXPECT_TRUE(store.go_first());
    EXPECT_TRUE(store.go_next());
    EXPECT_EQ(store.read_field(gbk("单号")), "N2");
}

TEST_F(RecordStoreTest, AnEmptyStoreHasNoCurrentRecord) {
    ASSERT_TRUE(store.open(path()));
    EXPECT_EQ(store.count_records(), 0);
    EXPECT_FALSE(store.go_first());
    EXPECT_FALSE(store.go_to_record(1));
    EXPECT_EQ(store.read_field(gbk("单号")), "");
    EXPECT_FALSE(store.write_field(gbk("单号"), "1"));
    EXPECT_FALSE(store.modify_record("1", "2", "3"));
    EXPECT_FALSE(store.mark_deleted());
    // With no records, purging and clearing have nothing to do and succeed, while the other
    // operations fail. The file stays the empty template.
    EXPECT_TRUE(store.purge_marked());
    EXPECT_TRUE(store.clear());
    store.close();
    EXPECT_EQ(read_bytes(path()), empty_store_template());
}

TEST_F(RecordStoreTest, OpeningTheOpenStoreAgainFailsAndKeepsTheCurrentRecord) {
    fill(3);
    ASSERT_TRUE(store.go_to_record(2));
    std::string upper = path();
    // The last ten characters of path() are replaced, which assumes the store file name is ten
    // characters long, as "Danhao.edb" is.
    upper.replace(upper.size() - 10, 10, "DANHAO.EDB");
    // The same file named four ways: as is, with a different case, through "./", and through "../"
    // plus the folder's own name.
    const std::string ways_to_name_it[] = {
        path(), upper, folder() + "/./Danhao.edb",
        folder() + "/../" + std::filesystem::path(folder()).filename().string() + "/Danhao.edb"};
    for (const std::string& name : ways_to_name_it) {
        EXPECT_FALSE(store.open(name)) << name;
        EXPECT_EQ(store.count_records(), 3);
        EXPECT_EQ(store.read_field(gbk("单号")), "N2") << name;
    }
    std::filesystem::create_symlink(path(), path("link.edb"));
    EXPECT_FALSE(store.open(path("link.edb"))) << "the same file under another name";
    EXPECT_EQ(store.read_field(gbk("单号")), "N2");

    // Another store replaces the current one.
    write_bytes(path("other.edb"), empty_store_template());
    // A different file opens and replaces the current store.
    EXPECT_TRUE(store.open(path("other.edb")));
    EXPECT_EQ(store.count_records(), 0);
    // Closing twice is allowed, and with no store open the count is 0.
    store.close();
    EXPECT_EQ(store.count_records(), 0);
    store.close();
    EXPECT_TRUE(store.open(path()));
    // Reopening starts at record 1, not at record 2, which was current before.
    EXPECT_EQ(store.read_field(gbk("单号")), "N1");
}

TEST_F(RecordStoreTest, ModifyRecordWritesTheThreeFieldsOfTheCurrentRecord) {
    fill(3);
    ASSERT_TRUE(store.go_to_record(2));
    // The number is cut to 20 bytes as write_field cuts it, and the header keeps next serial 37,
    // since no record was added.
    ASSERT_TRUE(store.modify_record("123456789012345678901", gbk("申通"), gbk("改过")));
    const std::string expected = store_head(3, 37, 136, tracking_fields()) +
                                 record(34, {"N1", gbk("中通"), ""}) +
                                 record(35, {"12345678901234567890", gbk("申通"), gbk("改过")}) +
                                 record(36, {"N3", gbk("中通"), ""});
    EXPECT_EQ(read_bytes(path()), expected);
    // Empty texts clear all three fields.
    ASSERT_TRUE(store.modify_record("", "", ""));
    EXPECT_EQ(all_rows(store)[1].number, "");
}

TEST_F(RecordStoreTest, MarkedRecordsKeepTheirPlaceUntilPurged) {
    fill(4);
    store.go_to_record(2);
    // Marking negates the record's serial word: record 2's 35 becomes -35. The count stays 4, and
    // reading still visits all four records.
    ASSERT_TRUE(store.mark_deleted());
    store.go_to_record(4);
    ASSERT_TRUE(store.mark_deleted());
    // Marking a record that is already marked keeps it at -37 instead of flipping it back.
    ASSERT_TRUE(store.mark_deleted()) << "marking twice keeps the mark";
    const std::string rows = record(34, {"N1", gbk("中通")}) + record(-35, {"N2", gbk("中通")}) +
                             record(36, {"N3", gbk("中通")}) + record(-37, {"N4", gbk("中通")});
    EXPECT_EQ(read_bytes(path()), store_head(4, 38, 136, tracking_fields()) + rows);
    EXPECT_EQ(store.count_records(), 4);
    EXPECT_EQ(numbers(store), (std::vector<std::string>{"N1", "N2", "N3", "N4"}));

    store.go_to_record(3);
    // Purging drops the records with negative serials. The count becomes 2, the next serial stays
    // 38, the records left keep serials 34 and 36, and record 1 becomes current even though record
    // 3 was current before.
    ASSERT_TRUE(store.purge_marked());
    EXPECT_EQ(store.read_field(gbk("单号")), "N1") << "record 1 is current after a purge";
    EXPECT_EQ(read_bytes(path()), store_head(2, 38, 136, tracking_fields()) +
                                      record(34, {"N1", gbk("中通")}) +
                                      record(36, {"N3", gbk("中通")}));
    EXPECT_TRUE(store.purge_marked()) << "nothing left to purge";
    EXPECT_EQ(numbers(store), (std::vector<std::string>{"N1", "N3"}));
}

TEST_F(RecordStoreTest, ClearKeepsTheNextSerialNumber) {
    fill(2);
    // Clearing sets the count to 0 and drops every record but keeps next serial 36, so the next
    // append takes 36 and not 34.
    ASSERT_TRUE(store.clear());
    EXPECT_EQ(store.count_records(), 0);
    EXPECT_EQ(read_bytes(path()), store_head(0, 36, 136, tracking_fields()));
    ASSERT_TRUE(add(store, "after"));
    EXPECT_EQ(read_bytes(path()),
              store_head(1, 37, 136, tracking_fields()) + record(36, {"after", gbk("中通")}));
}

TEST_F(RecordStoreTest, AppendStartsAtOneWhenTheHeaderHoldsNoSerial) {
    const struct {
        int32_t next_serial, first_word, next_after;
    } cases[] = {{0, 1, 2}, {-5, 1, 2}, {INT32_MIN, 1, 2}, {INT32_MAX, INT32_MAX, INT32_MIN}};
    for (const auto& c : cases) {
        write_bytes(path(), store_head(0, c.next_serial, 136, tracking_fields()));
        ASSERT_TRUE(store.open(path()));
        ASSERT_TRUE(store.append_blank());
        store.close();
        EXPECT_EQ(read_bytes(path()),
                  store_head(1, c.next_after, 136, tracking_fields()) + record(c.first_word, {}))
            << c.next_serial;
    }
    ASSERT_TRUE(store.open(path()));
    // The header now holds INT32_MIN, which is 0 or less, so this append takes 1 again.
    ASSERT_TRUE(store.append_blank()) << "after the largest serial the count starts again";
    // Offset 332 + 136 is record 2's serial word.
    EXPECT_EQ(get_le(read_bytes(path()), 332 + 136), 1);
}

// rewrite must give exactly the bytes of clear() followed by one add() per record, run on an
// identical copy with history. That includes serials continuing from 40, the cut 21-byte number
// and the cut company.
TEST_F(RecordStoreTest, RewriteGivesTheBytesOfClearAndAppends) {
    const std::vector<TrackingRecord> records = {
        {"A1", gbk("中通"), gbk("一")},
        {"123456789012345678901", gbk("ABCDEFGHIJKLMNOP"), std::string(120, 'n')},
        {"", "", ""},
    };
    // A store with history: serials used, a record marked deleted.
    const std::string start = store_head(2, 40, 136, tracking_fields()) +
                              record(38, {"old", "x", "y"}) + record(-39, {"gone"});
    write_bytes(path("sequence.edb"), start);
    write_bytes(path(), start);
    // An unusual mode is set first, so the check after rewrite can show that the replacing file
    // copied it.
    chmod(path().c_str(), 0640);

    ASSERT_TRUE(store.open(path("sequence.edb")));
    ASSERT_TRUE(store.clear());
    for (const TrackingRecord& r : records) {
        ASSERT_TRUE(add(store, r.number, r.company, r.note));
    }
    store.close();

    ASSERT_TRUE(store.open(path()));
    ASSERT_TRUE(store.rewrite(records));
    EXPECT_EQ(store.read_field(gbk("单号")), "A1") << "record 1 is current";
    EXPECT_EQ(read_bytes(path()), read_bytes(path("sequence.edb")));
    // A second rewrite with the rows in a different order keeps the order it was given, including
    // an all-empty first row.
    ASSERT_TRUE(store.rewrite({records[2], records[0]}));
    EXPECT_EQ(numbers(store), (std::vector<std::string>{"", "A1"}));
    store.close();

    struct stat info {};
    ASSERT_EQ(stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the new file keeps the permissions";
    ASSERT_TRUE(store.open(path()));
    EXPECT_EQ(numbers(store), (std::vector<std::string>{"", "A1"}));
}

// append_records must give exactly the bytes of one add() per record, both after records with
// history and into an empty store. The last record added is left current.
TEST_F(RecordStoreTest, AppendRecordsGivesTheBytesOfOneAppendPerRecord) {
    const std::vector<TrackingRecord> records = {
        {"A1", gbk("中通"), gbk("一")},
        {"123456789012345678901", gbk("ABCDEFGHIJKLMNOP"), std::string(120, 'n')},
        {"", "", ""},
    };
    // A store with history: serials used, a record marked deleted.
    const std::string start = store_head(2, 40, 136, tracking_fields()) +
                              record(38, {"old", "x", "y"}) + record(-39, {"gone"});
    struct Case {
        const char* what;
        std::string start;
    };
    const Case cases[] = {
        {"after records with history", start},
        {"into an empty store", empty_store_template()},
    };
    for (const Case& c : cases) {
        write_bytes(path("sequence.edb"), c.start);
        write_bytes(path(), c.start);
        ASSERT_TRUE(store.open(path("sequence.edb"))) << c.what;
        for (const TrackingRecord& r : records) {
            ASSERT_TRUE(add(store, r.number, r.company, r.note)) << c.what;
        }
        store.close();

        ASSERT_TRUE(store.open(path())) << c.what;
        ASSERT_TRUE(store.append_records(records)) << c.what;
        EXPECT_EQ(store.read_field(gbk("单号")), "") << c.what << ": the last one is current";
        store.close();
        EXPECT_EQ(read_bytes(path()), read_bytes(path("sequence.edb"))) << c.what;
    }

    struct stat before {};
    ASSERT_EQ(stat(path().c_str(), &before), 0);
    ASSERT_TRUE(store.open(path()));
    // An empty list succeeds without writing anything.
    EXPECT_TRUE(store.append_records({})) << "nothing to add";
    store.close();
    struct stat after {};
    ASSERT_EQ(stat(path().c_str(), &after), 0);
    // The same inode shows that the file was not replaced by a new one.
    EXPECT_EQ(after.st_ino, before.st_ino) << "nothing to add writes nothing";
}

// The file that positioning on each record and writing its three fields in
// place gives, made with the engine's own in-place writes on a copy.
std::string written_in_place(const std::string& copy, const std::vector<TrackingRecord>& rows) {
    // Returns "" if the copy cannot be opened. go_to_record clamps, so rows beyond the record
    // count all land on the last record, and the last such row wins.
    kesvane::RecordStore store;
    if (!store.open(copy)) {
        return {};
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        store.go_to_record(static_cast<int>(i) + 1);
        EXPECT_TRUE(store.write_field(gbk("单号"), rows[i].number));
        EXPECT_TRUE(store.write_field(gbk("公司"), rows[i].company));
        EXPECT_TRUE(store.write_field(gbk("备注"), rows[i].note));
    }
    store.close();
    return read_bytes(copy);
}

// Besides the bytes, the header count 4, the next serial 90 and the existing serial words,
// including the negative one that marks a deleted record, must stay as they were.
TEST_F(RecordStoreTest, WriteInPlaceGivesTheBytesOfTheFieldWritesItReplaces) {
    // Serials out of order and with gaps, a record marked deleted, and a
    // number cut inside a two-byte character (its last byte a lead byte).
    const std::string odd = record(7, {"ODD", "x", "y"});
    const std::string start =
        store_head(4, 90, 136, tracking_fields()) + record(41, {"N1", gbk("中通"), gbk("一")}) +
        record(-12, {"N2", "", ""}) + odd + record(88, {"N4", gbk("EMS"), ""});
    // The cut number fills the full 20-byte width, so writing it cuts nothing, and the final check
    // reads it back unchanged.
    const std::string cut = std::string(19, '7') + "\xD6"; // 20 bytes, ends inside 中
    const std::vector<TrackingRecord> same_count = {{"N4", gbk("EMS"), ""},
                                                    {cut, gbk("顺丰"), std::string(120, 'n')},
                                                    {"N1", gbk("中通"), gbk("一")},
                                                    {"", "", ""}};
    struct Case {
        const char* what;
        std::vector<TrackingRecord> rows;
    };
    const Case cases[] = {
        {"as many rows as records", same_count},
        {"fewer rows: later records stay", {same_count[1], same_count[0]}},
        {"more rows: the clamped writes end on the last record",
         {same_count[0], same_count[1], same_count[2], same_count[3], {"N5", "five", ""}}},
    };
    for (const Case& c : cases) {
        write_bytes(path("oracle.edb"), start);
        write_bytes(path(), start);
        const std::string expected = written_in_place(path("oracle.edb"), c.rows);
        ASSERT_TRUE(store.open(path())) << c.what;
        ASSERT_TRUE(store.write_in_place(c.rows)) << c.what;
        EXPECT_EQ(store.count_records(), 4) << c.what;
        store.close();
        const std::string bytes = read_bytes(path());
        EXPECT_EQ(bytes, expected) << c.what;
        EXPECT_EQ(get_le(bytes, 16), 4) << c.what << ": the count stays";
        EXPECT_EQ(get_le(bytes, 20), 90) << c.what << ": the next serial stays";
        EXPECT_EQ(get_le(bytes, 332), 41) << c.what << ": record 1 keeps its serial word";
        EXPECT_EQ(get_le(bytes, 332 + 136), -12) << c.what;
    }
    ASSERT_TRUE(store.open(path()));
    store.go_to_record(2);
    EXPECT_EQ(store.read_field(gbk("单号")), cut) << "the cut bytes read back as written";
}

TEST_F(RecordStoreTest, WriteInPlaceLeavesAnUnchangedOrEmptyStoreAlone) {
    fill(3);
    store.close();
    struct stat before {};
    ASSERT_EQ(stat(path().c_str(), &before), 0);
    const std::string bytes = read_bytes(path());
    ASSERT_TRUE(store.open(path()));
    const std::vector<TrackingRecord> same = {
        {"N1", gbk("中通"), ""}, {"N2", gbk("中通"), ""}, {"N3", gbk("中通"), ""}};
    // Rows equal to what is stored, and an empty list, both succeed. The same inode and the same
    // bytes show the file was not rewritten.
    EXPECT_TRUE(store.write_in_place(same));
    EXPECT_TRUE(store.write_in_place({}));
    store.close();
    struct stat after {};
    ASSERT_EQ(stat(path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "no rewrite when nothing changes";
    EXPECT_EQ(read_bytes(path()), bytes);

    ASSERT_TRUE(create_store_if_missing(path("empty.edb")));
    ASSERT_TRUE(store.open(path("empty.edb")));
    // The empty store has no record to write over, so write_in_place fails and the file stays the
    // template.
    EXPECT_FALSE(store.write_in_place(same)) << "no record to write over, as go_to_record fails";
    store.close();
    EXPECT_EQ(read_bytes(path("empty.edb")), empty_store_template());
}

TEST_F(RecordStoreTest, WholeFileWritesLeaveNoTemporaryFiles) {
    // One left by a process that was killed, one by a process still running.
    const std::string dead = path("Danhao.edb.tmp-2147483646-1");
    const std::string alive = path("Danhao.edb.tmp-" + std::to_string(getpid()) + "-999999");
    write_bytes(dead, "x");
    write_bytes(alive, "x");
    fill(3);
    store.go_to_record(2);
    ASSERT_TRUE(store.mark_deleted());
    ASSERT_TRUE(store.purge_marked());
    ASSERT_TRUE(store.rewrite({{"a", "b", "c"}}));
    ASSERT_TRUE(store.clear());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        names.push_back(entry.path().filename().string());
    }
    // The directory order is not fixed, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Danhao.edb",
                                               std::filesystem::path(alive).filename().string()}));
}

TEST_F(RecordStoreTest, RecordsKeepTheOrderOfTheListThroughEveryChange) {
    fill(3);
    store.close();
    // Each step as the list's operations run it: open, change, reload.
    ASSERT_TRUE(store.open(path()));
    ASSERT_TRUE(add(store, "N4"));
    EXPECT_EQ(numbers(store), (std::vector<std::string>{"N1", "N2", "N3", "N4"}));
    store.close();

    ASSERT_TRUE(store.open(path()));
    store.go_to_record(2);
    ASSERT_TRUE(store.mark_deleted());
    ASSERT_TRUE(store.purge_marked());
    EXPECT_EQ(numbers(store), (std::vector<std::string>{"N1", "N3", "N4"}));
    store.close();

    ASSERT_TRUE(store.open(path()));
    ASSERT_TRUE(store.rewrite({{"N4", "", ""}, {"N1", "", ""}, {"N3", "", ""}}));
    store.close();
    ASSERT_TRUE(store.open(path()));
    EXPECT_EQ(numbers(store), (std::vector<std::string>{"N4", "N1", "N3"}));
    // A sort writes the rows back in place.
    const char* sorted[] = {"N1", "N3", "N4"};
    // Only the numbers are written in place. Every company stays the same, so the order is judged
    // by the numbers alone.
    for (int i = 1; i <= 3; ++i) {
        store.go_to_record(i);
        ASSERT_TRUE(store.write_field(gbk("单号"), sorted[i - 1]));
    }
    store.close();
    ASSERT_TRUE(store.open(path()));
    EXPECT_EQ(numbers(store), (std::vector<std::string>{"N1", "N3", "N4"}));
    store.close();

    ASSERT_TRUE(store.open(path()));
    // Clearing and adding one record leaves only that record, read back after reopening.
    ASSERT_TRUE(store.clear());
    ASSERT_TRUE(add(store, "N9"));
    store.close();
    ASSERT_TRUE(store.open(path()));
    EXPECT_EQ(numbers(store), (std::vector<std::string>{"N9"}));
}
