// The offline rules: S10 numbers with their check digit, SF numbers, and
// the shapes that must suggest nothing.
#include "couriers/catalogue.h"
#include "text/gbk_codec.h"
#include "query/suggest/local_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kesvane {
namespace {

TEST(LocalRules, CheckDigit) {
    // The digit worked out by hand: weights 8 6 4 2 3 5 9 7.
    EXPECT_EQ(s10_check_digit("47312482"), 9); // sum 200, 11 - 2
    EXPECT_EQ(s10_check_digit("12345678"), 5); // sum 204, 11 - 6
    EXPECT_EQ(s10_check_digit("00000008"), 0); // sum 56: 11 - 1 = 10 reads 0
    EXPECT_EQ(s10_check_digit("00000000"), 5); // sum 0: 11 - 0 = 11 reads 5
    EXPECT_EQ(s10_check_digit("1234567"), std::nullopt);
    EXPECT_EQ(s10_check_digit("1234567A"), std::nullopt);
}

TEST(LocalRules, Table) {
    const int ems = kEmsIndex;
    const int post = kChinaPostIndex;
    const int sf = courier_index_by_name(gbk("顺丰"));
    struct Case {
        std::string number;
        std::vector<int> rows;
        bool mistyped;
    };
    const std::vector<Case> cases = {
        // S10, each letter class of China's
        {"EA123456785CN", {ems}, false},
        {"ea123456785cn", {ems}, false},
        {" EA123456785CN\xA1\xA1", {ems}, false}, // a blank and an ideographic space
        {"EA000000080CN", {ems}, false},          // check digit 10 -> 0
        {"RR000000005CN", {post}, false},         // check digit 11 -> 5
        {"RR473124829CN", {post}, false},
        {"CP123456785CN", {post}, false},
        {"LK123456785CN", {post}, false},
        {"UA123456785CN", {post}, false},
        {"VV123456785CN", {post}, false},
        // a letter class the list has no certain row for
        {"KA123456785CN", {}, false},
        {"AA473124829CN", {}, false},
        // another country
        {"EA123456785US", {}, false},
        {"RR473124829GB", {}, false},
        // a check digit that does not fit, whatever the country
        {"EA123456784CN", {}, true},
        {"RR473124820CN", {}, true},
        {"EA123456780US", {}, true},
        // near misses of the shape
        {"EA12345678CN", {}, false},
        {"EA1234567855CN", {}, false},
        {"E1123456785CN", {}, false},
        {"EA123456785C1", {}, false},
        // SF
        {"SF123456789012", {sf}, false},
        {"SF1234567890123", {sf}, false},
        {"sf1234567890123", {sf}, false},
        {"SF12345678901", {}, false},
        {"SF12345678901234", {}, false},
        {"SF12345678901A", {}, false},
        {"SF", {}, false},
        {"S", {}, false},
        // pure digits belong to many couriers
        {"1234567890", {}, false},
        {"773012345678", {}, false},
        {"123456785", {}, false},
        {"", {}, false},
        {gbk("单号EA123456785CN"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gbk_to_utf8(c.number));
        const CourierSuggestion suggestion = suggest_from_rules(c.number);
        EXPECT_EQ(suggestion.rows, c.rows);
        EXPECT_EQ(suggestion.mistyped, c.mistyped);
        EXPECT_TRUE(suggestion.unlisted.empty());
    }
}

} // namespace
} // namespace kesvane
