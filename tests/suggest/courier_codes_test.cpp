// kuaidi100's code of every check-list row, and the way back from the codes
// the number recognition hands out.
#include "couriers/catalogue.h"
#include "kuaidi100/courier_codes.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace kesvane {
namespace {

TEST(CourierCodes, EveryRowHasItsKuaidi100Code) {
    // The codes are indexed by catalogue row, so this list must follow the catalogue's row order.
    const char* const expected[kCourierCount] = {"zhongtong",
                                                 "tiantian",
                                                 "shentong",
                                                 "yunda",
                                                 "huitongkuaidi",
                                                 "yuantong",
                                                 "shunfeng",
                                                 "ems",
                                                 "yafengsudi",
                                                 "feikangda",
                                                 "suer",
                                                 "debangwuliu",
                                                 "xinbangwuliu",
                                                 "xinhongyukuaidi",
                                                 "zhaijisong",
                                                 "kuaijiesudi",
                                                 "dhl",
                                                 "tnt",
                                                 "zhongyouwuliu",
                                                 "zhongtiewuliu",
                                                 "xingchengjibian",
                                                 "fedex",
                                                 "youzhengguonei",
                                                 "guangdongyouzhengwuliu"};
    for (int row = 0; row < kCourierCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(kuaidi100_code(row), expected[row]);
        // Each code leads back to its own row.
        EXPECT_EQ(row_of_kuaidi100_code(expected[row]), row);
    }
    // Rows outside 0 to kCourierCount-1 give an empty code rather than failing.
    EXPECT_EQ(kuaidi100_code(-1), "");
    EXPECT_EQ(kuaidi100_code(kCourierCount), "");
}

TEST(CourierCodes, RecognitionCodesMapToRows) {
    struct Case {
        const char* code;
        const char* utf8_name; // nullptr: no row
    };
    // Matching ignores case (SHUNFENG, FedEx, TNT). Some codes beyond a row's own lead to it
    // (debangkuaidi, youzhengbk). Unknown codes, the empty code and a trailing blank give -1, so
    // nothing is trimmed.
    const Case cases[] = {
        {"huitongkuaidi", "汇通"},
        {"debangwuliu", "德邦"},
        {"debangkuaidi", "德邦"},
        {"youzhengguonei", "中国邮政"},
        {"youzhengbk", "中国邮政"},
        {"ems", "EMS"},
        {"shunfeng", "顺丰"},
        {"shentong", "申通"},
        {"SHUNFENG", "顺丰"},
        {"FedEx", "FEDEX"},
        {"TNT", "TNT"},
        {"jd", nullptr},
        {"yzgj", nullptr},
        {"", nullptr},
        {"shunfeng ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const int expected = c.utf8_name ? courier_index_by_name(gbk(c.utf8_name)) : -1;
        if (c.utf8_name) {
            // A name the catalogue lacks would give -1 on both sides and pass unnoticed; this
            // assertion stops the row there.
            ASSERT_GE(expected, 0);
        }
        EXPECT_EQ(row_of_kuaidi100_code(c.code), expected);
    }
}

} // namespace
} // namespace kesvane
