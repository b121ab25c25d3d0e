// The signed query against the stand-in: what goes over the wire, what comes
// back as page body, and an exchange ended while the service stalls.
#include "config/config.h"
#include "config/settings.h"
#include "kuaidi100/account_asks.h"
#include "kuaidi100/account_check.h"
#include "kuaidi100/poll_exchange.h"
#include "tests/support/scoped_env.h"
#include "tools/standin/poll_api.h"
#include "tools/standin/standin_sites.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace kesvane {
namespace {

// The road's page for a signed query, as the road makes it.
std::string poll_page(const std::string& code, const std::string& number,
                      const RequestControl& control = {}) {
    // Settings are read afresh at each call, so a test that changes the environment first, such as
    // a wrong key or a dead URL, is heard by the query. The query's result then goes to
    // poll_query_page, which turns it into the page body.
    return poll_query_page(code, number,
                           poll_query(poll_service(read_settings()), code, number, control));
}

using namespace std::chrono_literals;

// Each test starts its own local sites and points the configured addresses at them. It then sets a
// customer and a query key that the sites' poll API knows, so a correctly signed query is
// accepted.
class PollExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before anything is sent if the sites cannot start.
        ASSERT_TRUE(sites.start());
        sites.export_environment();
        env.set_all({{"KESVANE_KUAIDI100_CUSTOMER", standin::kPollTestCustomer},
                     {"KESVANE_KUAIDI100_QUERY_KEY", standin::kPollTestKey}});
    }
    void TearDown() override { sites.stop(); }

    testing::ScopedEnv env;

    StandinSites sites;
};

// Checks the exchange on the wire: a form POST carrying customer, sign and param, and no key. Then
// it checks the page made from the reply: its head line with company, number and state word, and
// the history rows.
TEST_F(PollExchangeTest, SignedPostAndHistory) {
    const std::string body = poll_page("zhongtong", "1234567890");
    // wait_for_request gives an empty optional if no such request arrives within two seconds, and
    // the ASSERT then stops the test.
    const auto request = sites.wait_for_request("/poll/query.do", 2s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->target, "/poll/query.do");
    // printf '%s' '{"com":"zhongtong","num":"1234567890"}kesvaneStandinKey'
    //             'D7C5A3E1F9B8402C6E4A2B0D8F6C4A21' | md5sum  (one line)
    EXPECT_EQ(request->body,
              "customer=D7C5A3E1F9B8402C6E4A2B0D8F6C4A21&sign=C86BE94146A85FC88775269C2385D41A"
              "&param=%7B%22com%22%3A%22zhongtong%22%2C%22num%22%3A%221234567890%22%7D");
    EXPECT_EQ(request->header("Content-Type"), "application/x-www-form-urlencoded");
    // The length header must match the bytes actually sent, so a body changed after the header was
    // written would show here.
    EXPECT_EQ(request->header("Content-Length"), std::to_string(request->body.size()));
    // The key only feeds the signature. No header line may carry it, and neither may the page
    // below.
    for (const std::string& line : request->header_lines) {
        EXPECT_EQ(line.find(standin::kPollTestKey), std::string::npos) << line;
    }
    EXPECT_EQ(body.find(standin::kPollTestKey), std::string::npos);

    // rfind with a start of 0 can only match at position 0, so this is a starts-with test on the
    // whole head line.
    EXPECT_EQ(
        body.rfind("<p><b>中通</b>&nbsp;&nbsp;单号：1234567890&nbsp;&nbsp;状态：签收</p>\r\n", 0),
        0u);
    // Five entries, in the order given (newest first).
    const auto newest = body.find("<tr><td>2012-03-18 10:20:31</td><td>【上海市】快件已签收");
    const auto oldest = body.find("<tr><td>2012-03-16 18:30:02</td><td>");
    ASSERT_NE(newest, std::string::npos);
    ASSERT_NE(oldest, std::string::npos);
    // The newest entry coming before the oldest shows that the rows keep the reply's order and are
    // not re-sorted.
    EXPECT_LT(newest, oldest);
}

// Each number gets the sites' poll API to answer in one way: state 4 as its word, a capital code
// shown as given, a failure with message and code, a reply that is not JSON, and an entry carrying
// markup.
TEST_F(PollExchangeTest, EveryKindOfAnswer) {
    struct Case {
        std::string code;
        std::string number;
        std::string expected; // a line of the body
    };
    const std::vector<Case> cases = {
        {"TNT", "STATE4", "状态：退签</p>"},
        {"FEDEX", "FEDEX2012031501",
         "<p><b>FEDEX</b>&nbsp;&nbsp;单号：FEDEX2012031501"
         "&nbsp;&nbsp;状态：在途</p>"},
        {"yunda", "nothing", "<p>查询失败：查询无结果，请隔段时间再查（返回码 500）</p>"},
        {"yunda", "FAIL601", "<p>查询失败：POLL:KEY已过期或账户余额不足（返回码 601）</p>"},
        {"yunda", "NOTJSON", "<p>快递100查询服务的回复无法识别，请稍后再查。</p>"},
        {"zhongtong", "HOSTILE",
         "<td>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;派件中</td>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string body = poll_page(c.code, c.number);
        EXPECT_NE(body.find(c.expected), std::string::npos) << body;
        // Whatever the case, no raw script tag may reach the page.
        EXPECT_EQ(body.find("<script"), std::string::npos);
    }
}

// The ask counter must be called once per ask, with its company code and number, and before the
// request is sent. It covers both a query and the account check.
TEST_F(PollExchangeTest, AccountAsksAreCountedBeforeTheyGoOut) {
    struct Case {
        const char* what;
        std::function<void()> ask;
        std::string code;
        std::string number;
    };
    const std::vector<Case> cases = {
        {"a query through the account",
         [] { static_cast<void>(poll_query(poll_service(read_settings()), "zhongtong", "73")); },
         "zhongtong", "73"},
        {"the account check",
         [] { static_cast<void>(check_poll_account(poll_service(read_settings()))); },
         kAccountProbeCompany, kAccountProbeNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> counted;
        size_t sent_before = 0;
        set_account_ask_counter([&](const std::string& code, const std::string& number) {
            counted.push_back(code + " " + number);
            // The number of requests the sites have seen is recorded at the moment of counting. If
            // it equals the number seen before the ask, the count came before the send.
            sent_before = sites.requests().size();
        });
        const size_t earlier = sites.requests().size();
        c.ask();
        // The counter is cleared right away because its lambda refers to this iteration's locals,
        // which go out of scope at the end of the loop body.
        set_account_ask_counter({});
        EXPECT_EQ(counted, std::vector<std::string>{c.code + " " + c.number});
        EXPECT_EQ(sent_before, earlier);
        // Exactly one request per ask, so the counting does not send a second one.
        EXPECT_EQ(sites.requests().size(), earlier + 1);
    }
}

// A different key gives a signature the sites reject, and the page carries their failure message
// with code 503.
TEST_F(PollExchangeTest, WrongKeyIsRefusedBySignature) {
    env.set("KESVANE_KUAIDI100_QUERY_KEY", "notTheKey");
    EXPECT_NE(
        poll_page("zhongtong", "1234567890").find("<p>查询失败：验证签名失败（返回码 503）</p>"),
        std::string::npos);
}

TEST_F(PollExchangeTest, UnreachableHost) {
    // A second set of sites is started only to learn an address, then stopped so that nothing
    // answers there.
    StandinSites probe;
    ASSERT_TRUE(probe.start());
    const std::string dead = probe.base_url();
    probe.stop();
    env.set("KESVANE_KUAIDI100_POLL_URL", dead);
    // With no reply, the page has the head line with no state, followed by the connection message.
    EXPECT_EQ(poll_page("yuantong", "1"), "<p><b>圆通</b>&nbsp;&nbsp;单号：1</p>\r\n"
                                          "<p>无法连接快递100查询服务，请检查网络后再查。</p>\r\n");
}

TEST_F(PollExchangeTest, CancelDuringAStallEndsAtOnce) {
    std::atomic<bool> cancel{false};
    RequestControl control;
    control.cancel = &cancel;
    // The helper thread waits until the query has reached the sites, then lets 100 ms pass so that
    // the exchange is already stalled when cancel is set.
    std::thread stopper([&] {
        sites.wait_for_request("/poll/query.do", 5s);
        std::this_thread::sleep_for(100ms);
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const std::string body = poll_page("zhongtong", "SLOW20", control);
    const auto took = std::chrono::steady_clock::now() - start;
    // The thread is joined before the checks and before cancel goes out of scope, since the thread
    // holds a reference to it.
    stopper.join();
    // A cancelled exchange gives an empty body rather than any failure text. Ending well under
    // three seconds shows that the stall was cut short.
    EXPECT_EQ(body, "");
    EXPECT_LT(took, 3s);
}

} // namespace
} // namespace kesvane
