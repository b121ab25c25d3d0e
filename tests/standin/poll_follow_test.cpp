// The stand-in's signed query for the saved list's follow-up: numbers whose
// parcel moves on from one ask to the next, and the 顺丰 and 中通 numbers
// that answer only with the right phone digits.
#include "tools/standin/poll_api.h"
#include "tests/standin/standin_fixture.h"

#include <nlohmann/json.hpp>

namespace {

using kesvane::standin::kPollTestCustomer;
using kesvane::standin::kPollTestKey;
using kesvane::standin::poll_signature;
using nlohmann::json;

// Percent-encodes every byte except ASCII letters and digits as two upper-case hex digits, so "-",
// "." and "_" are encoded too. For example '{' (0x7B) becomes "%7B", and each byte of a multi-byte
// character is encoded on its own.
std::string form_value(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Reading the bytes as unsigned keeps those above 0x7F from being negative, so c >> 4 always
    // indexes 0..15 of the table.
    for (const unsigned char c : text) {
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

class PollFollow : public StandinTest {
protected:
    // A null phone leaves the "phone" key out entirely, while "" sends an empty phone.
    // PhoneCheckedNumbers expects both to be refused.
    json ask(const std::string& com, const std::string& number, const char* phone = nullptr) {
        json param = {{"com", com}, {"num", number}};
        if (phone != nullptr) {
            param["phone"] = phone;
        }
        // The signature is computed over this exact dumped text, and the same text is sent as
        // `param`, so the two always agree.
        const std::string text = param.dump();
        const auto reply =
            post("/poll/query.do",
                 "customer=" + form_value(kPollTestCustomer) +
                     "&sign=" + form_value(poll_signature(text, kPollTestKey, kPollTestCustomer)) +
                     "&param=" + form_value(text));
        EXPECT_TRUE(reply);
        // parse is called with exceptions off, so a body that is not JSON gives a discarded value,
        // and a failed request gives null. Neither is an object, so the callers' is_object()
        // asserts catch both.
        return reply ? json::parse(reply->body, nullptr, false) : json();
    }
};

TEST_F(PollFollow, AStepNumberMovesOnFromInTransitToDeliveringToSigned) {
    struct Step {
        const char* state;
        size_t entries;
        const char* newest;
    };
    // STEP1 moves on by one stage per ask: state "0" with 3 entries, "5" with 4, "3" with 5, and
    // it stays at "3" on the fourth ask. Entry 0 is the newest, so its text changes each step.
    const Step steps[] = {{"0", 3, "【上海市】快件已到达 上海转运中心"},
                          {"5", 4, "派件员：王师傅 正在为您派件"},
                          {"3", 5, "已签收"},
                          {"3", 5, "已签收"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        const json reply = ask("yuantong", "STEP1");
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply["message"], "ok");
        EXPECT_EQ(reply["state"], step.state);
        ASSERT_EQ(reply["data"].size(), step.entries);
        EXPECT_NE(reply["data"][0]["context"].get<std::string>().find(step.newest),
                  std::string::npos);
    }
    // Each number counts its own asks; a refused ask does not count.
    EXPECT_EQ(ask("shunfeng", "STEP2")["returnCode"], "408");
    // The refused ask just before did not count, so the first accepted ask for STEP2 still gets
    // the first state, "0".
    EXPECT_EQ(ask("shunfeng", "STEP2", "6789")["state"], "0");
    // STEP3 has its own count, so STEP1's four asks do not move it past the first state.
    EXPECT_EQ(ask("yunda", "STEP3")["state"], "0");
}

TEST_F(PollFollow, PhoneCheckedNumbers) {
    struct Case {
        const char* com;
        const char* number;
        const char* phone; // nullptr: none sent
        const char* state; // nullptr: refused
    };
    // Two phone values are accepted, "6789" and an eleven-digit phone ending in 6789. "1234",
    // "0000", "" and no phone are refused. The last cases show that some numbers answer without
    // any phone, and that a wrong phone is ignored where no check applies.
    const Case cases[] = {
        {"shunfeng", "SF2012031501", nullptr, nullptr},
        {"shunfeng", "SF2012031501", "1234", nullptr},
        {"shunfeng", "SF2012031501", "", nullptr},
        {"shunfeng", "SF2012031501", "6789", "0"},
        {"shunfeng", "SF2012031501", "13800006789", "0"},
        {"shunfeng", "1234567890", nullptr, nullptr},
        {"shunfeng", "1234567890", "6789", "3"},
        {"zhongtong", "ZTO2012031502", nullptr, nullptr},
        {"zhongtong", "ZTO2012031502", "0000", nullptr},
        {"zhongtong", "ZTO2012031502", "6789", "0"},
        // 中通's older samples answer without a phone, as before.
        {"zhongtong", "ZTO2012031501", nullptr, "0"},
        {"zhongtong", "1234567890", nullptr, "3"},
        {"yunda", "1234567890", "1111", "3"},
    };
    for (const Case& c : cases) {
        // The trace names the company, the number and the phone, with "(none)" when no phone was
        // sent, so a failure shows which row failed.
        SCOPED_TRACE(std::string(c.com) + " " + c.number + " " + (c.phone ? c.phone : "(none)"));
        const json reply = ask(c.com, c.number, c.phone);
        ASSERT_TRUE(reply.is_object());
        // A refusal is checked by three fields together: result false, return code "408" and its
        // fixed message.
        if (c.state == nullptr) {
            EXPECT_EQ(reply["result"], false);
            EXPECT_EQ(reply["returnCode"], "408");
            EXPECT_EQ(reply["message"], "快递公司参数异常：验证码错误");
        } else {
            EXPECT_EQ(reply["message"], "ok");
            EXPECT_EQ(reply["state"], c.state);
        }
    }
}

} // namespace
