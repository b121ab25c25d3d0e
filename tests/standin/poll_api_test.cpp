// The stand-in of kuaidi100's signed query API: the signature check for the
// test account and every kind of answer the program has to show.
#include "tools/standin/poll_api.h"
#include "tests/standin/standin_fixture.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace {

using kesvane::standin::kPollTestCustomer;
using kesvane::standin::kPollTestKey;
using kesvane::standin::poll_signature;
using nlohmann::json;

// Percent-encodes everything but letters and digits, as a form would.
std::string form_value(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        // Only ASCII letters and digits pass through. Every other byte, including each byte of
        // multi-byte UTF-8, becomes %XX with upper-case hex; for example, '{' (0x7B) becomes %7B,
        // as in the hand-written form of the delivered-parcel test.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string signed_form(const std::string& param, const std::string& customer = kPollTestCustomer,
                        const std::string& key = kPollTestKey) {
    // Signs param with the given key and customer, then encodes each field. A key or customer
    // other than the defaults gives a form the server must refuse with a signature error.
    return "customer=" + form_value(customer) +
           "&sign=" + form_value(poll_signature(param, key, customer)) +
           "&param=" + form_value(param);
}

std::string param_for(const std::string& number, const std::string& com = "zhongtong") {
    // nlohmann::json keeps object keys sorted, so com is dumped before num, matching the
    // hand-written param the signature tests use.
    return json{{"com", com}, {"num", number}}.dump();
}

class PollApi : public StandinTest {
protected:
    // Parses leniently: a body that is not JSON gives a discarded value instead of throwing, and a
    // failed request gives null. The tests' is_object checks catch both.
    json ask(const std::string& form) {
        const auto reply = post("/poll/query.do", form);
        EXPECT_TRUE(reply);
        if (!reply) {
            return {};
        }
        EXPECT_NE(reply->get_header_value("Content-Type").find("application/json"),
                  std::string::npos);
        return json::parse(reply->body, nullptr, false);
    }
};

TEST_F(PollApi, SignatureIsTheUpperCaseMd5OfParamKeyCustomer) {
    // printf '%s' '{"com":"zhongtong","num":"1234567890"}kesvaneStandinKey'
    //             'D7C5A3E1F9B8402C6E4A2B0D8F6C4A21' | md5sum  (one line)
    EXPECT_EQ(poll_signature(R"({"com":"zhongtong","num":"1234567890"})", kPollTestKey,
                             kPollTestCustomer),
              "C86BE94146A85FC88775269C2385D41A");
}

TEST_F(PollApi, SignedQueryOfADeliveredParcelAnswersItsHistory) {
    // The form is spelled out by hand rather than built with signed_form, so the encoding and
    // signing helpers cannot hide a mismatch with the server.
    const std::string form =
        "customer=D7C5A3E1F9B8402C6E4A2B0D8F6C4A21"
        "&sign=C86BE94146A85FC88775269C2385D41A"
        "&param=%7B%22com%22%3A%22zhongtong%22%2C%22num%22%3A%221234567890%22%7D";
    const json reply = ask(form);
    ASSERT_TRUE(reply.is_object()) << form;
    EXPECT_EQ(reply["message"], "ok");
    EXPECT_EQ(reply["state"], "3");
    EXPECT_EQ(reply["com"], "zhongtong");
    EXPECT_EQ(reply["nu"], "1234567890");
    // Five rows, with the newest at index 0 and the oldest at index 4.
    ASSERT_EQ(reply["data"].size(), 5u);
    EXPECT_EQ(reply["data"][0]["time"], "2012-03-18 10:20:31");
    EXPECT_NE(reply["data"][0]["context"].get<std::string>().find("已签收"), std::string::npos);
    EXPECT_EQ(reply["data"][4]["time"], "2012-03-16 18:30:02");

    const auto logged = sites.wait_for_request("/poll/query.do", std::chrono::seconds(1));
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->method, "POST");
    // The logged body must equal the posted form byte for byte, which shows the server records
    // requests as received.
    EXPECT_EQ(logged->body, form);
}

TEST_F(PollApi, OtherSamplesAndStates) {
    struct Case {
        std::string number;
        std::string com;
        std::string state;
        size_t entries;
    };
    // Each number and company select a sample with its own expected state and row count; state is
    // compared as a string.
    for (const Case& c :
         {Case{"ZTO2012031501", "zhongtong", "0", 3}, Case{"fedex2012031501", "fedex", "0", 3},
          Case{"STATE5", "tnt", "5", 3}, Case{"STATE14", "yunda", "14", 3},
          Case{"HOSTILE", "zhongtong", "5", 4}}) {
        SCOPED_TRACE(c.number);
        const json reply = ask(signed_form(param_for(c.number, c.com)));
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply["message"], "ok");
        EXPECT_EQ(reply["state"], c.state);
        EXPECT_EQ(reply["data"].size(), c.entries);
    }
}

TEST_F(PollApi, EveryFailureKind) {
    struct Case {
        const char* what;
        std::string form;
        std::string code;
        std::string message;
    };
    const std::string good = param_for("1234567890");
    // Failures return result false with a string returnCode: 503 for any signature mismatch,
    // including a lower-case sign, and 400 for a missing or non-JSON param or an unknown company.
    // The FAILnnn numbers force their codes. "no param" gets 400 although its sign is also wrong,
    // so a missing param is reported before the signature check.
    const std::vector<Case> cases = {
        {"wrong key", signed_form(good, kPollTestCustomer, "otherKey"), "503", "验证签名失败"},
        {"unknown customer", signed_form(good, "0000", kPollTestKey), "503", "验证签名失败"},
        {"sign in lower case",
         "customer=" + form_value(kPollTestCustomer) + "&sign=c86be94146a85fc88775269c2385d41a" +
             "&param=" + form_value(good),
         "503", "验证签名失败"},
        {"no param", "customer=" + form_value(kPollTestCustomer) + "&sign=AB", "400",
         "提交的数据不完整，或者数据格式有误"},
        {"param not JSON", signed_form("com=zhongtong"), "400",
         "提交的数据不完整，或者数据格式有误"},
        {"unknown company", signed_form(param_for("1234567890", "nosuch")), "400",
         "找不到对应公司"},
        {"unknown number", signed_form(param_for("99999")), "500", "查询无结果，请隔段时间再查"},
        {"server error", signed_form(param_for("FAIL501")), "501", "服务器错误"},
        {"busy", signed_form(param_for("FAIL502")), "502", "服务器繁忙"},
        {"expired", signed_form(param_for("FAIL601")), "601", "POLL:KEY已过期或账户余额不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const json reply = ask(c.form);
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply["result"], false);
        EXPECT_EQ(reply["returnCode"], c.code);
        EXPECT_EQ(reply["message"], c.message);
    }
}

TEST_F(PollApi, NotJsonAndStall) {
    // Posted without ask, because ask expects a JSON content type and this reply is a status-502
    // body that is not JSON.
    const auto html = post("/poll/query.do", signed_form(param_for("NOTJSON")));
    ASSERT_TRUE(html);
    EXPECT_EQ(html->status, 502);
    EXPECT_TRUE(json::parse(html->body, nullptr, false).is_discarded());

    const auto start = std::chrono::steady_clock::now();
    const json slow = ask(signed_form(param_for("SLOW1")));
    // SLOW1 stalls for at least one second and then answers normally.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(slow["message"], "ok");
}

} // namespace
