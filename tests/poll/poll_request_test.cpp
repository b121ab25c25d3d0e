// The signed form post of kuaidi100's query API: parameter, signature and
// body against values worked out by hand (the signatures with md5sum), and
// when the program counts an account as configured.
#include "config/config.h"
#include "config/settings.h"
#include "kuaidi100/poll_request.h"
#include "tests/support/scoped_env.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kesvane {
namespace {

TEST(PollRequest, FixedExamples) {
    struct Case {
        const char* what;
        std::string company_code;
        std::string gbk_number;
        PollAccount account;
        std::string param;
        // printf '%s' "<param><key><customer>" | md5sum, in capitals
        std::string sign;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"plain number",
         "zhongtong",
         "1234567890",
         {"ABCDEF0123456789ABCDEF0123456789", "kesvaneTestKey00"},
         R"({"com":"zhongtong","num":"1234567890"})",
         "5A9E3760FB263292E3C78F8F99DF4A26",
         "customer=ABCDEF0123456789ABCDEF0123456789&sign=5A9E3760FB263292E3C78F8F99DF4A26"
         "&param=%7B%22com%22%3A%22zhongtong%22%2C%22num%22%3A%221234567890%22%7D"},
        // The code goes in lower case; the GBK number goes in as UTF-8, with
        // JSON's escapes for quote and backslash, and "&", "=" and the blank
        // percent-encoded in the form.
        {"capital code, Chinese and form characters",
         "TNT",
         gbk("单号 A&b=1\"\\"),
         {"ABCDEF0123456789ABCDEF0123456789", "kesvaneTestKey00"},
         "{\"com\":\"tnt\",\"num\":\"\xE5\x8D\x95\xE5\x8F\xB7 A&b=1\\\"\\\\\"}",
         "EE4378FE390BF4D91D33AA8DA3D13EFA",
         "customer=ABCDEF0123456789ABCDEF0123456789&sign=EE4378FE390BF4D91D33AA8DA3D13EFA"
         "&param=%7B%22com%22%3A%22tnt%22%2C%22num%22%3A%22%E5%8D%95%E5%8F%B7%20A%26b%3D1%5C%22"
         "%5C%5C%22%7D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(poll_param(c.company_code, c.gbk_number), c.param);
        EXPECT_EQ(poll_sign(c.param, c.account.key, c.account.customer), c.sign);
        const std::string body = poll_form_body(c.company_code, c.gbk_number, c.account);
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(body.find(c.account.key), std::string::npos) << "the key is never sent";
    }
}

TEST(PollRequest, APhoneTailGoesAfterTheNumberAndOnlyWhenGiven) {
    const PollAccount account{"ABCDEF0123456789ABCDEF0123456789", "kesvaneTestKey00"};
    const std::string param = R"({"com":"shunfeng","num":"SF2012031501","phone":"6789"})";
    EXPECT_EQ(poll_param("shunfeng", "SF2012031501", "6789"), param);
    // printf '%s' "<param><key><customer>" | md5sum, in capitals
    EXPECT_EQ(poll_form_body("shunfeng", "SF2012031501", account, "6789"),
              "customer=ABCDEF0123456789ABCDEF0123456789&sign=B8AC2A3FB92C0678A84397A287E98145"
              "&param=%7B%22com%22%3A%22shunfeng%22%2C%22num%22%3A%22SF2012031501%22%2C%22phone%22"
              "%3A%226789%22%7D");
    // An empty tail is no tail: no "phone" member, and signed without one.
    EXPECT_EQ(poll_param("zhongtong", "1234567890", ""),
              R"({"com":"zhongtong","num":"1234567890"})");
    EXPECT_EQ(poll_form_body("zhongtong", "1234567890", account, ""),
              "customer=ABCDEF0123456789ABCDEF0123456789&sign=5A9E3760FB263292E3C78F8F99DF4A26"
              "&param=%7B%22com%22%3A%22zhongtong%22%2C%22num%22%3A%221234567890%22%7D");
}

TEST(PollRequest, NumberBytesThatAreNoGbkCharacterStillGiveValidJson) {
    // A lone lead byte has no character; it goes into the JSON as U+FFFD.
    EXPECT_EQ(poll_param("yunda", "A\x81"), "{\"com\":\"yunda\",\"num\":\"A\xEF\xBF\xBD\"}");
    // A control byte is escaped by JSON, not dropped.
    EXPECT_EQ(poll_param("yunda", std::string("A\x01", 2)),
              "{\"com\":\"yunda\",\"num\":\"A\\u0001\"}");
}

class PollAccountTest : public ::testing::Test {
protected:
    testing::ScopedEnv env;
};

TEST_F(PollAccountTest, ConfiguredOnlyWithCustomerAndKey) {
    struct Case {
        const char* customer;
        const char* key;
        bool configured;
    };
    for (const Case& c :
         {Case{nullptr, nullptr, false}, Case{"C1", nullptr, false}, Case{nullptr, "K1", false},
          Case{"", "K1", false}, Case{"C1", "", false}, Case{"C1", "K1", true}}) {
        SCOPED_TRACE(std::string(c.customer ? c.customer : "(unset)") + " / " +
                     (c.key ? c.key : "(unset)"));
        env.set_all({{"KESVANE_KUAIDI100_CUSTOMER", testing::value_or_unset(c.customer)},
                     {"KESVANE_KUAIDI100_QUERY_KEY", testing::value_or_unset(c.key)}});
        EXPECT_EQ(read_settings().account.set(), c.configured);
    }
}

TEST_F(PollAccountTest, AddressFromTheConfiguredHost) {
    env.unset("KESVANE_KUAIDI100_POLL_URL");
    EXPECT_EQ(poll_query_address(poll_service(read_settings())),
              "https://poll.kuaidi100.com/poll/query.do");
    env.set("KESVANE_KUAIDI100_POLL_URL", "http://127.0.0.1:18080");
    EXPECT_EQ(poll_query_address(poll_service(read_settings())),
              "http://127.0.0.1:18080/poll/query.do");
}

} // namespace
} // namespace kesvane
