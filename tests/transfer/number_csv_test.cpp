// The CSV form of the saved numbers: the exported bytes, what an import
// reads from UTF-8 and GBK files, which rows it skips and how it cuts them,
// and every malformed file it refuses with its line.
#include "saved/transfer/number_csv.h"

#include "text/gbk_codec.h"

#include <gtest/gtest.h>

using namespace kesvane;

namespace {

// Builds a record from UTF-8 literals converted to GBK, the form in which the store holds them.
TrackingRecord local(const char* number, const char* company, const char* note) {
    return {gbk(number), gbk(company), gbk(note)};
}

// The UTF-8 byte order mark, which export writes first and import accepts.
constexpr char kMark[] = "\xEF\xBB\xBF";

// A field is quoted only when it holds a comma, a quote, a line break, or a leading or trailing
// space. Quotes inside a field are doubled, and the header and every row end in CR LF.
TEST(NumberCsv, ExportQuotesOnlyWhatNeedsIt) {
    const std::vector<TrackingRecord> records = {
        local("ZT100", "中通", ""),
        local("SF 2", "顺丰", "给妈妈, 冬衣"),
        local("EMS3", "EMS", "他说\"明天到\"\r\n第二行"),
        local("YD4", "韵达", " 前后有空格 "),
    };
    EXPECT_EQ(export_csv(records), std::string(kMark) +
                                       "单号,公司,备注\r\n"
                                       "ZT100,中通,\r\n"
                                       "SF 2,顺丰,\"给妈妈, 冬衣\"\r\n"
                                       "EMS3,EMS,\"他说\"\"明天到\"\"\r\n第二行\"\r\n"
                                       "YD4,韵达,\" 前后有空格 \"\r\n");
}

// Quotes, commas, line breaks, empty and blank fields, and characters such as the euro sign come
// back unchanged after export and parse.
TEST(NumberCsv, ExportThenParseGivesTheSameRecords) {
    const std::vector<TrackingRecord> records = {
        local("A1", "中通", "逗号,引号\"回车\r\n换行\n结束"),
        local("\"Q\"", "圆通,", "\r\n"),
        local("B2", "", "  "),
        local("C3", "德邦", "€ 与 ㄅ"),
    };
    const CsvRows rows = parse_import_csv(export_csv(records));
    ASSERT_EQ(rows.problem, CsvProblem::None);
    EXPECT_EQ(rows.rows, records);
}

// Rows with one or two fields get an empty company and note, and blank lines are skipped. The
// header row is dropped when present, in either encoding and with or without the mark.
TEST(NumberCsv, ReadsUtf8AndGbkWithOrWithoutHeaderAndShortRows) {
    const std::vector<TrackingRecord> expected = {local("ZT1", "中通", "备注一"),
                                                  local("ZT2", "", ""), local("ZT3", "申通", "")};
    const std::string utf8_body = "ZT1,中通,备注一\nZT2\r\n\r\nZT3,申通\n";
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"UTF-8 with mark and header", std::string(kMark) + "单号,公司,备注\r\n" + utf8_body},
        {"UTF-8 without mark", utf8_body},
        {"GBK with header", gbk("单号,公司,备注\r\n") + gbk(utf8_body)},
        {"GBK without header, no last line break", gbk("ZT1,中通,备注一\nZT2\r\nZT3,申通")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvRows rows = parse_import_csv(c.file);
        ASSERT_EQ(rows.problem, CsvProblem::None) << rows.line;
        EXPECT_EQ(rows.rows, expected);
    }
}

// Characters that GBK cannot encode become one question mark each, while the other characters of
// the field are kept.
TEST(NumberCsv, TextGbkCannotHoldBecomesQuestionMarks) {
    const CsvRows rows = parse_import_csv("N1,\xF0\x9F\x93\xA6,caf\xC3\xA9 \xEA\xB0\x80\n");
    ASSERT_EQ(rows.problem, CsvProblem::None);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].company, "?");
    EXPECT_EQ(rows.rows[0].note, gbk("café ?"));
}

TEST(NumberCsv, MalformedFilesNameTheProblemAndLine) {
    const struct {
        const char* name;
        std::string file;
        CsvProblem problem;
        int line;
    } cases[] = {
        {"unclosed quote", "A,,\nB,,\"open\r\nstill open\r\n", CsvProblem::UnclosedQuote, 2},
        {"four fields", "A,b,c\nB,b,c,d\nC\n", CsvProblem::TooManyFields, 2},
        {"four fields after a quoted line break", "A,b,\"x\ny\"\nB,b,c,d\n",
         CsvProblem::TooManyFields, 3},
        {"quote inside a field", "A,b,c\nB,b\"c\n", CsvProblem::BadQuote, 2},
        {"text after a closing quote", "A,\"b\"x,c\n", CsvProblem::BadQuote, 1},
        {"neither UTF-8 nor GBK", "A,b,c\nB,\x81\x7F,c\n", CsvProblem::NotText, 2},
        {"bad UTF-8 after a mark", std::string(kMark) + "A\nB\n\xB2\xE9\n", CsvProblem::NotText, 3},
        {"zero byte", std::string("A\nB\nC", 5) + std::string(1, '\0'), CsvProblem::NotText, 3},
        {"over 16 MiB", std::string(kMaxImportBytes + 1, 'A'), CsvProblem::TooLarge, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvRows rows = parse_import_csv(c.file);
        EXPECT_EQ(rows.problem, c.problem);
        EXPECT_EQ(rows.line, c.line);
        EXPECT_TRUE(rows.rows.empty());
    }
}

// A row is skipped when its trimmed number is empty, or when its number and company are already
// saved or appeared in an earlier row, which gives three skips here.
TEST(NumberCsv, PlanSkipsEmptyAndKnownNumbersAndCutsAsTheAddWindow) {
    const std::vector<TrackingRecord> saved = {local("ZT1", "中通", "")};
    const std::vector<TrackingRecord> rows = {
        local("ZT1", "中通", "已经保存"),         // number and company known
        local("ZT1", "申通", ""),                 // other company: added
        local("  ", "中通", ""),                  // empty number
        local("　NEW　", "中通", "一\n二\r\n三"), // trimmed, LF becomes CR LF
        local("NEW", "中通", ""),                 // equals an earlier row
        local("12345678901234567890123", "中国邮政速递物流", std::string(120, 'n').c_str()),
        local("1234567890123456789中", "", ""), // a cut never splits a character
    };
    const ImportPlan plan = plan_import(saved, rows);
    EXPECT_EQ(plan.skipped, 3);
    // Cuts keep at most 20 bytes of the number, 12 of the company and 100 of the note. The
    // 23-digit number keeps 20 digits and the eight-character company keeps its first six
    // characters. The last number, 19 digits plus one two-byte character, loses that character
    // rather than splitting it at byte 20.
    const std::vector<TrackingRecord> expected = {
        local("ZT1", "申通", ""),
        local("NEW", "中通", "一\r\n二\r\n三"),
        {"12345678901234567890", gbk("中国邮政速递物流").substr(0, 12), std::string(100, 'n')},
        local("1234567890123456789", "", ""),
    };
    EXPECT_EQ(plan.added, expected);
}

} // namespace
