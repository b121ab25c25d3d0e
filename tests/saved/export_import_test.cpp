// Export of the saved numbers to a CSV file and import from one, through the
// program's own steps after the file dialog, on real store files.
#include "tests/saved/saved_fixture.h"

#include "saved/saved_numbers.h"

#include "text/gbk_codec.h"

#include <QDir>

#include <csignal>
#include <sys/resource.h>

namespace kesvane::testing {
namespace {

// The helpers build paths inside the run folder and read the latest recorded message.
class ExportImportTest : public SavedListFixture {
protected:
    QString file(const char* name) const {
        return QString::fromStdString((run_dir->path() / name).string());
    }
    // back() needs at least one message, so this is used only after an action that shows one.
    const RecordedMessage& last_message() const { return messages->messages.back(); }
};

// Each note is a case that CSV has to quote or keep: a comma with quotes, a line break inside a
// field, an empty field, and leading and trailing spaces. The round trip must return them
// unchanged.
const std::vector<Saved> kTricky = {
    {"ZT100", "中通", "逗号, \"引号\""},
    {"SF200", "顺丰", "第一行\r\n第二行, 还有"},
    {"EMS300", "EMS", ""},
    {"YD400", "韵达", " 前后空格 "},
};

TEST_F(ExportImportTest, ExportThenImportIntoAnEmptyStoreGivesTheSameRecords) {
    store(kTricky);
    const QString csv = file("kesvane-20261212.csv");
    ASSERT_TRUE(window->saved_numbers().export_to(csv));
    EXPECT_EQ(last_message().text, "导出成功！共导出 4 个单号。");
    EXPECT_EQ(last_message().flags, 64);
    const std::string bytes = read_file(csv.toStdString());
    // Only the start of the file is compared: three leading bytes, then the column titles ending
    // in CRLF.
    const std::string header = "\xEF\xBB\xBF单号,公司,备注\r\n";
    EXPECT_EQ(bytes.substr(0, header.size()), header);

    // The store is emptied so that all four exported rows count as new on import.
    store({});
    messages->messages.clear();
    ASSERT_TRUE(window->saved_numbers().import_from(csv));
    ASSERT_EQ(messages->messages.size(), 2u);
    // The first message is the question with the counts, 4 to add and 0 skipped. The second is the
    // success notice.
    EXPECT_EQ(messages->messages[0].text, "将添加 4 个单号，跳过 0 个。是否继续？");
    EXPECT_EQ(messages->messages[0].title, "导入单号");
    EXPECT_EQ(messages->messages[0].flags, 65);
    EXPECT_EQ(last_message().text, "导入成功！共添加 4 个单号。");
    EXPECT_EQ(stored(), kTricky);
    EXPECT_EQ(shown(), kTricky);
}

TEST_F(ExportImportTest, ImportAppendsNewRowsAfterTheSavedOnesAndCancelKeepsTheStore) {
    store({{"ZT1", "中通", "旧"}});
    const QString csv = file("in.csv");
    // The file is GBK. Row 1 matches the saved record on number and courier, though not on note,
    // so it is skipped. Row 2 has no number and is skipped. Row 3 differs in courier and is added.
    // Row 4 has only two columns, so its note comes in empty. This gives 2 added and 2 skipped.
    write_file(csv.toStdString(),
               gbk("ZT1,中通,重复\r\n,中通,没有单号\r\nZT1,申通,新\r\nYT2,圆通\r\n"));

    const std::string before = store_bytes();
    // When the question is answered no, import_from returns false and the file bytes stay the
    // same.
    messages->answer_next(false);
    EXPECT_FALSE(window->saved_numbers().import_from(csv));
    EXPECT_EQ(last_message().text, "将添加 2 个单号，跳过 2 个。是否继续？");
    EXPECT_EQ(store_bytes(), before);

    EXPECT_TRUE(window->saved_numbers().import_from(csv));
    const std::vector<Saved> expected = {
        {"ZT1", "中通", "旧"}, {"ZT1", "申通", "新"}, {"YT2", "圆通", ""}};
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(shown(), expected);

    messages->messages.clear();
    // On a third import all four rows are now skipped, so only the notice is shown and no question
    // is asked.
    EXPECT_FALSE(window->saved_numbers().import_from(csv));
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(last_message().text, "没有可以导入的新单号（跳过 4 个）。");
}

// Each case is written over the same file. Nothing may be imported, even from the rows before the
// bad line.
TEST_F(ExportImportTest, AMalformedFileImportsNothingAndNamesItsLine) {
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"A1,中通,\nB2,中通,\"open\n",
         "导入失败：第 2 行的引号直到文件末尾都没有结束。没有导入任何单号。"},
        {"A1,中通,\nB2,中通,x,y\n", "导入失败：第 2 行多于三列。没有导入任何单号。"},
        {gbk("A1,中通,\n") + "\x81\x7F\n",
         "导入失败：第 2 行不是 UTF-8 或 GBK 文本。没有导入任何单号。"},
        {std::string(16 * 1024 * 1024 + 1, 'A'), "导入失败：文件大于 16 MiB。没有导入任何单号。"},
    };
    // The store is filled first, so that any partial import would show as changed bytes.
    store(kTricky);
    const std::string before = store_bytes();
    const QString csv = file("bad.csv");
    for (const auto& c : cases) {
        write_file(csv.toStdString(), c.bytes);
        messages->messages.clear();
        EXPECT_FALSE(window->saved_numbers().import_from(csv));
        ASSERT_EQ(messages->messages.size(), 1u);
        EXPECT_EQ(last_message().text, c.message);
        EXPECT_EQ(last_message().flags, 48);
        EXPECT_EQ(store_bytes(), before);
    }
}

TEST_F(ExportImportTest, AFailedExportLeavesTheOlderFileWhole) {
    // With 2000 records the export is far larger than the 4096-byte cap set below.
    store(numbered(2000));
    const QString csv = file("old.csv");
    write_file(csv.toStdString(), "older export");

    // A file-size cap makes the write fail halfway, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved_limit{};
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    rlimit capped = saved_limit;
    capped.rlim_cur = 4096;
    // Past this cap, writes by the process fail. SIGXFSZ was ignored above so that the process is
    // not ended by the signal.
    setrlimit(RLIMIT_FSIZE, &capped);
    const bool exported = window->saved_numbers().export_to(csv);
    // The limit is restored straight after the export, before the checks and any later file
    // writes.
    setrlimit(RLIMIT_FSIZE, &saved_limit);

    EXPECT_FALSE(exported);
    EXPECT_EQ(last_message().flags, 48);
    // rfind from position 0 only checks that the text starts with this prefix; the rest of the
    // text is not fixed.
    EXPECT_EQ(last_message().text.rfind("导出失败：", 0), 0u) << last_message().text;
    EXPECT_EQ(read_file(csv.toStdString()), "older export");
    // Only old.csv matches, hidden files included, so no other file with that prefix is left
    // behind in the folder.
    EXPECT_EQ(QDir(file("")).entryList(QStringList{QStringLiteral("old.csv*")},
                                       QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("old.csv")});
}

TEST(ExportFileName, IsDatedByTheDay) {
    // Month and day are zero-padded: 7 March 2026 gives 20260307.
    EXPECT_EQ(export_file_name(QDate(2026, 3, 7)), QStringLiteral("kesvane-20260307.csv"));
}

} // namespace
} // namespace kesvane::testing
