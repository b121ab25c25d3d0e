// The file side of the store: the empty-store template, stores of other
// shapes, stores cut short by a crash, and files that are no store at all.
#include "saved/store/record_store.h"
#include "tests/store/store_bytes.h"

#include <cstring>

using namespace kesvane;
using namespace store_test;

namespace {

class StoreFiles : public StoreTest {};

// The header and descriptors of a store with no records, next serial 34, 136-byte records and the
// three tracking fields: 116 + 3 × 72 = 332 bytes, the size the template must have.
const std::string kTemplateHead = store_head(0, 34, 136, tracking_fields());

} // namespace

TEST_F(StoreFiles, TemplateIsTheEmptyStoreOfTheThreeFields) {
    const std::string bytes = empty_store_template();
    ASSERT_EQ(bytes.size(), 332u);
    EXPECT_EQ(bytes, kTemplateHead);
    double days = 0;
    // The eight bytes at offset 8 are copied out with memcpy and compared as a double.
    std::memcpy(&days, bytes.data() + 8, sizeof days);
    EXPECT_DOUBLE_EQ(days, 40205.992476851854);
}

TEST_F(StoreFiles, TheTemplateIsWrittenOnlyWhereNoFileExists) {
    EXPECT_TRUE(create_store_if_missing(path()));
    EXPECT_EQ(read_bytes(path()), kTemplateHead);

    // A file already in place, even one that is no store, counts as success and is not
    // overwritten.
    write_bytes(path(), "not a store");
    EXPECT_TRUE(create_store_if_missing(path()));
    EXPECT_EQ(read_bytes(path()), "not a store");

    // A link to a missing file is not followed: creation fails and nothing appears at the link's
    // target.
    std::filesystem::create_symlink(path("nowhere"), path("dangling.edb"));
    EXPECT_FALSE(create_store_if_missing(path("dangling.edb")));
    EXPECT_FALSE(std::filesystem::exists(path("nowhere")));

    EXPECT_FALSE(create_store_if_missing(path("no such folder/Danhao.edb")));
    // The folder holds Danhao.edb and the link, hence two entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 2)
        << "no temporary file is left";
}

TEST_F(StoreFiles, StoresOfOtherShapesOpenAndRead) {
    // Two text fields with a gap and a field of another type; 40-byte records.
    const std::vector<FieldSpec> fields = {
        {"Name", 10, 8, 6}, {"Flag", 3, 14, 2}, {gbk("单号"), 10, 16, 16}};
    // Three 40-byte records follow the 116 + 3 × 72 = 332 header bytes; fields start at offset 8,
    // so bytes 4 to 7 after the record word belong to no field.
    const std::string head = store_head(3, 9, 40, fields);
    const std::string rows = record(5, {"abc", "ZZ", "SF1"}, 40, fields) +
                             record(-6, {"defghi", "YY", "SF2"}, 40, fields) +
                             record(7, {"", "", std::string(16, 'x')}, 40, fields);
    write_bytes(path(), head + rows);
    ASSERT_TRUE(store.open(path()));
    EXPECT_EQ(store.count_records(), 3);
    store.go_to_record(2);
    // Record 2 carries the negative word -6, and field names match whatever their ASCII case.
    EXPECT_EQ(store.read_field("NAME"), "defghi") << "marked records read like the others";
    EXPECT_EQ(store.read_field("name"), "defghi");
    EXPECT_EQ(store.read_field(gbk("单号")), "SF2");
    // Flag has type 3, not 10: it reads empty and refuses writes, as a field the store lacks does
    // too.
    EXPECT_EQ(store.read_field("Flag"), "") << "fields of other types are not read as text";
    EXPECT_FALSE(store.write_field("Flag", "AB"));
    EXPECT_EQ(store.read_field(gbk("公司")), "");
    EXPECT_FALSE(store.write_field(gbk("公司"), "x"));
    EXPECT_FALSE(store.modify_record("1", "2", "3")) << "the store has no 公司 field";
    store.go_to_record(3);
    EXPECT_EQ(store.read_field(gbk("单号")), std::string(16, 'x'));
    // Name is 6 bytes wide, so 12345678 is cut to 123456, and only the third record's bytes
    // change; the first 80 bytes are the two untouched records.
    ASSERT_TRUE(store.write_field("nAmE", "12345678"));
    EXPECT_EQ(read_bytes(path()), head + rows.substr(0, 80) +
                                      record(7, {"123456", "", std::string(16, 'x')}, 40, fields));
    store.go_to_record(1);
    // Purging drops record 1, just marked, and also record 2, whose word -6 marks it; the header
    // then counts 1 and keeps next serial 9.
    ASSERT_TRUE(store.mark_deleted());
    ASSERT_TRUE(store.purge_marked());
    EXPECT_EQ(read_bytes(path()), store_head(1, 9, 40, fields) +
                                      record(7, {"123456", "", std::string(16, 'x')}, 40, fields));
}

TEST_F(StoreFiles, FieldNamesIgnoreOnlyTheCaseOfAsciiLetters) {
    // Two-byte characters whose second bytes are 'A' and 'a' are different
    // characters and must not be taken for each other.
    const std::vector<FieldSpec> fields = {{"\x81\x41", 10, 4, 4}, {"\x81\x61", 10, 8, 4}};
    write_bytes(path(), store_head(1, 2, 12, fields) + record(1, {"one", "two"}, 12, fields));
    ASSERT_TRUE(store.open(path()));
    EXPECT_EQ(store.read_field("\x81\x41"), "one");
    EXPECT_EQ(store.read_field("\x81\x61"), "two");
}

TEST_F(StoreFiles, AStoreWhoseLastRecordWasCutShortOpensWithItsWholeRecords) {
    const std::string rows = record(34, {"N1"}) + record(35, {"N2"}) + record(36, {"N3"});
    const struct {
        const char* what;
        int32_t count;
        size_t bytes_of_records;
        int whole;
    } cases[] = {
        {"third record half written", 3, 136 * 2 + 60, 2},
        {"third record not written at all", 3, 136 * 2, 2},
        {"an uncounted record half written", 2, 136 * 2 + 60, 2},
        {"one record cut short", 1, 10, 0},
    };
    // The whole records are those the header counts and the file fully holds: a count of 2 over 2
    // records plus 60 bytes gives 2, and a count of 1 over only 10 bytes gives 0.
    for (const auto& c : cases) {
        const std::string bytes =
            store_head(c.count, 37, 136, tracking_fields()) + rows.substr(0, c.bytes_of_records);
        write_bytes(path(), bytes);
        ASSERT_TRUE(store.open(path())) << c.what;
        EXPECT_EQ(store.count_records(), c.whole) << c.what;
        // The last whole record holds N followed by its position, since the rows are N1, N2, N3.
        store.go_to_record(c.whole);
        if (c.whole > 0) {
            EXPECT_EQ(store.read_field(gbk("单号")), "N" + std::to_string(c.whole)) << c.what;
            EXPECT_TRUE(store.write_field(gbk("备注"), "kept"));
        }
        store.close();
        // Opening and writing a whole record leave the broken tail alone...
        const std::string after = read_bytes(path());
        EXPECT_EQ(after.size(), bytes.size()) << c.what;
        // The header bytes stay as they were too, so a count of 3 over two whole records is not
        // corrected on open.
        EXPECT_EQ(after.substr(0, 332), bytes.substr(0, 332)) << c.what;
        // ...and the next append writes over it.
        ASSERT_TRUE(store.open(path()));
        ASSERT_TRUE(store.append_blank());
        store.close();
        // The new record lands right after the last whole one and the file ends there: in the
        // first case 332 + 272 + 60 = 664 bytes become 332 + 408 = 740.
        EXPECT_EQ(read_bytes(path()).size(), 332 + 136u * (c.whole + 1)) << c.what;
        ASSERT_TRUE(store.open(path()));
        EXPECT_EQ(store.count_records(), c.whole + 1) << c.what;
        store.close();
    }
}

TEST_F(StoreFiles, FilesThatAreNoSoundStoreDoNotOpenAndStayUntouched) {
    const auto fields = tracking_fields();
    const std::string one = record(34, {"N1"});
    auto with = [](std::string bytes, size_t at, uint32_t value) {
        put_le(bytes, at, value);
        return bytes;
    };
    // A sound store of 332 + 136 = 468 bytes; each case below breaks one thing in it.
    const std::string good = store_head(1, 35, 136, fields) + one;
    // A field count of 7 needs 116 + 7 × 72 = 620 bytes, more than 468. 0xFFFFFF78 is -136. A
    // length of 135 is one byte short of the note field ending at 36 + 100. Offset 37 pushes that
    // field's end to 137.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"header only", good.substr(0, 112)},
        {"ends inside the field count", good.substr(0, 114)},
        {"other magic", "WEDC" + good.substr(4)},
        {"magic in lower case", "wedb" + good.substr(4)},
        {"field table past the end", good.substr(0, 116 + 72 + 10)},
        {"field count too large", with(good, 112, 7)},
        {"field count huge", with(good, 112, 0xFFFFFFFF)},
        {"record length 0", with(good, 24, 0)},
        {"record length shorter than the record word", with(good, 24, 3)},
        {"record length negative", with(good, 24, 0xFFFFFF78)},
        {"record length absurd", with(good, 24, 0x40000000)},
        {"record length shorter than the fields", with(good, 24, 135)},
        {"field over the record word", with(good, 116 + 24, 2)},
        {"field past the record's end", with(good, 116 + 72 * 2 + 24, 37)},
        {"field width 0", with(good, 116 + 72 + 28, 0)},
        {"field width wrapping around", with(good, 116 + 28, 0xFFFFFFFE)},
        {"field offset wrapping around", with(good, 116 + 24, 0xFFFFFFF0)},
        {"record count negative", with(good, 16, 0xFFFFFFFF)},
        {"record count too large", with(good, 16, 3)},
        {"record count too large by many", with(good, 16, 0x7FFFFFFF)},
        {"record count too small", with(good, 16, 0) + one},
        {"records beyond the count", good + one},
    };
    write_bytes(path("good.edb"), good);
    for (const auto& c : cases) {
        write_bytes(path(), c.bytes);
        // A sound store is made current first, so the failed open must also drop it, leaving no
        // store current rather than the previous one.
        ASSERT_TRUE(store.open(path("good.edb")));
        store.go_to_record(1);
        EXPECT_FALSE(store.open(path())) << c.what;
        EXPECT_EQ(store.count_records(), 0) << c.what << ": no store is current";
        EXPECT_FALSE(store.append_blank()) << c.what;
        EXPECT_FALSE(store.clear()) << c.what;
        EXPECT_EQ(read_bytes(path()), c.bytes) << c.what;
    }
    EXPECT_EQ(read_bytes(path("good.edb")), good);
    EXPECT_FALSE(store.open(folder())) << "a folder";
    EXPECT_FALSE(store.open(path("missing.edb")));
    EXPECT_FALSE(std::filesystem::exists(path("missing.edb"))) << "never created";
    EXPECT_FALSE(store.open(""));
}
