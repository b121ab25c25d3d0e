// Pasted lines of every shape a user brings: a column, spreadsheet rows,
// comma and blank separated lines, and lines to skip with the reason.
#include "query/batch/batch_lines.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kesvane {
namespace {

// Each case is one pasted line read with no saved numbers, so any problem comes from the line
// itself. Text passes through gbk() on both sides, so read_batch_lines takes and returns
// GBK-encoded bytes.
TEST(BatchLines, LineShapes) {
    struct Case {
        const char* what;
        std::string text;
        std::string number, company, note;
        CourierFrom from;
        BatchProblem problem;
    };
    // The cases show the column rule. The first field is the number. A second field names a
    // courier and comes back in the list's own spelling ("ems" gives EMS), and an empty second
    // field leaves the company empty. Everything after the second separator is the note, with any
    // separators inside it kept.
    const Case cases[] = {
        {"a number alone", "7512345678901", "7512345678901", "", "", CourierFrom::none,
         BatchProblem::none},
        {"a spreadsheet row", "7512345678901\t" + gbk("中通\t给妈妈"), "7512345678901", gbk("中通"),
         gbk("给妈妈"), CourierFrom::line, BatchProblem::none},
        {"a row with the courier cell empty", "7512345678901\t\t" + gbk("书"), "7512345678901", "",
         gbk("书"), CourierFrom::none, BatchProblem::none},
        {"commas, the note keeps its own", "7512345678901," + gbk("韵达,书, 两本"), "7512345678901",
         gbk("韵达"), gbk("书, 两本"), CourierFrom::line, BatchProblem::none},
        {"full-width commas", gbk("7512345678901，申通，衣服"), "7512345678901", gbk("申通"),
         gbk("衣服"), CourierFrom::line, BatchProblem::none},
        {"blanks, the note keeps its own", "7512345678901   " + gbk("圆通  红色 外套"),
         "7512345678901", gbk("圆通"), gbk("红色 外套"), CourierFrom::line, BatchProblem::none},
        {"a full-width blank", gbk("7512345678901　汇通"), "7512345678901", gbk("汇通"), "",
         CourierFrom::line, BatchProblem::none},
        {"a courier in other letter case", "7512345678901 ems", "7512345678901", gbk("EMS"), "",
         CourierFrom::line, BatchProblem::none},
        {"CR LF and blanks around", "  7512345678901  \r", "7512345678901", "", "",
         CourierFrom::none, BatchProblem::none},
        {"S10 of EMS from the rules", "EA123456785CN", "EA123456785CN", gbk("EMS"), "",
         CourierFrom::rules, BatchProblem::none},
        {"SF from the rules, with a note", "SF1234567890123,," + gbk("急"), "SF1234567890123",
         gbk("顺丰"), gbk("急"), CourierFrom::rules, BatchProblem::none},
        {"the line's courier wins over the rules", "SF1234567890123\t" + gbk("中通"),
         "SF1234567890123", gbk("中通"), "", CourierFrom::line, BatchProblem::none},
        {"an S10 number mistyped", "EA123456786CN", "EA123456786CN", "", "", CourierFrom::none,
         BatchProblem::mistyped},
        {"a header row", gbk("单号\t公司\t备注"), gbk("单号"), "", "", CourierFrom::none,
         BatchProblem::not_a_number},
        {"too short", "1234", "1234", "", "", CourierFrom::none, BatchProblem::too_short},
        {"too long", std::string(21, '7'), std::string(21, '7'), "", "", CourierFrom::none,
         BatchProblem::too_long},
        {"a courier the list lacks", "7512345678901 " + gbk("京东"), "7512345678901", "", "",
         CourierFrom::line, BatchProblem::unknown_courier},
    };
    for (const Case& c : cases) {
        // An empty saved list means no line here can be already_saved.
        const BatchPaste paste = read_batch_lines(c.text, {});
        ASSERT_EQ(paste.lines.size(), 1u) << c.what;
        const BatchLine& line = paste.lines[0];
        // Lines are numbered from 1, counting the pasted text's own lines.
        EXPECT_EQ(line.line, 1) << c.what;
        EXPECT_EQ(line.number, c.number) << c.what;
        EXPECT_EQ(line.company, c.company) << c.what;
        EXPECT_EQ(line.note, c.note) << c.what;
        EXPECT_EQ(line.problem, c.problem) << c.what;
        // The courier's source is compared only for lines without a problem, so for a skipped line
        // such as the unknown courier the expected from is not enforced.
        if (c.problem == BatchProblem::none) {
            EXPECT_EQ(line.from, c.from) << c.what;
        }
    }
}

TEST(BatchLines, SavedAndRepeatedNumbersAreNamedAndEmptyLinesSkipped) {
    const std::string text =
        "DB2000001\n\n  \nDB2000002\r\nDB2000001\t" + gbk("中通") + "\n\t\t\ndb2000003\n";
    const BatchPaste paste = read_batch_lines(text, {"DB2000003", "X"});
    ASSERT_EQ(paste.lines.size(), 4u);
    EXPECT_EQ(paste.beyond_limit, 0);
    // Skipped empty lines still count, so kept lines carry the numbers the user sees: 1, 4, 5 and
    // 7.
    const int lines[] = {1, 4, 5, 7};
    const BatchProblem problems[] = {BatchProblem::none, BatchProblem::none, BatchProblem::repeated,
                                     BatchProblem::already_saved};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(paste.lines[i].line, lines[i]) << i;
        EXPECT_EQ(paste.lines[i].problem, problems[i]) << i;
    }
    // The repeat text names the earlier line, and the saved text quotes the number as it was
    // pasted, in small letters.
    EXPECT_EQ(batch_problem_text(paste.lines[2]), gbk("第 5 行：DB2000001 与第 1 行重复"));
    EXPECT_EQ(batch_problem_text(paste.lines[3]), gbk("第 7 行：db2000003 已经保存过了"));
    EXPECT_EQ(batch_problem_text(paste.lines[0]), "");
}

TEST(BatchLines, LinesPastTheLimitAreLeftOutAndCounted) {
    std::string text;
    for (int i = 0; i < kBatchMaxLines + 7; ++i) {
        text += "DB" + std::to_string(3000000 + i) + "\n\n";
    }
    const BatchPaste paste = read_batch_lines(text, {});
    ASSERT_EQ(paste.lines.size(), static_cast<size_t>(kBatchMaxLines));
    EXPECT_EQ(paste.beyond_limit, 7);
    EXPECT_EQ(paste.lines.back().line, 2 * kBatchMaxLines - 1);
}

// check_list_name trims blanks, ignores letter case and answers with the list's spelling. A longer
// name that only begins with a listed one, and empty text, both give empty text.
TEST(BatchLines, CourierNamesAreTheCheckListsInEitherLetterCase) {
    EXPECT_EQ(check_list_name(gbk("顺丰")), gbk("顺丰"));
    EXPECT_EQ(check_list_name("fedex"), "FEDEX");
    EXPECT_EQ(check_list_name(" DHL "), "DHL");
    EXPECT_EQ(check_list_name(gbk("顺丰速运")), "");
    EXPECT_EQ(check_list_name(""), "");
}

} // namespace
} // namespace kesvane
