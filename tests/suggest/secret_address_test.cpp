// The account's key and signature travel over https only, or in the clear to
// this machine: the built-in addresses of today's roads are https, and an
// exchange bound for plain http elsewhere, or redirected there, is refused
// before anything of it is sent there.
#include "config/config.h"
#include "config/settings.h"
#include "kuaidi100/account_check.h"
#include "kuaidi100/autonumber_exchange.h"
#include "kuaidi100/poll_exchange.h"
#include "net/secret_address.h"
#include "tests/net/raw_http_server.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kesvane {
namespace {

TEST(SecretAddress, WhereAKeyMayGo) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://poll.kuaidi100.com", true},
        {"HTTPS://www.kuaidi100.com/autonumber/auto?num=1&key=k", true},
        {"http://127.0.0.1:8080/poll/query.do", true},
        {"http://localhost:8080", true},
        {"http://LocalHost/", true},
        {"http://[::1]:8080/", true},
        {"http://www.kuaidi100.com", false},
        {"HTTP://poll.kuaidi100.com/poll/query.do", false},
        {"http://127.0.0.1@kuaidi100.example/", false},
        {"http://127.0.0.1.kuaidi100.example/", false},
        {"http://localhost.kuaidi100.example/", false},
        {"http://kuaidi100.example/?to=http://127.0.0.1/", false},
        {"ftp://127.0.0.1/", false},
        {"127.0.0.1:8080/poll/query.do", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(secret_may_travel_to(c.url), c.allowed) << c.url;
    }
}

TEST(SecretAddress, BuiltInAddressesOfTodaysRoadsAreHttps) {
    // Nothing but the built-in values: no environment, no settings files.
    testing::ScopedEnv env{{{"XDG_CONFIG_HOME", "/nonexistent"},
                            {"XDG_CONFIG_DIRS", "/nonexistent"},
                            {"KESVANE_KUAIDI100_POLL_URL", std::nullopt},
                            {"KESVANE_KUAIDI100_AUTONUMBER_URL", std::nullopt},
                            {"KESVANE_KUAIDI100_WEB_URL", std::nullopt},
                            {"KESVANE_KUAIDI100_API_URL", std::nullopt},
                            {"KESVANE_KUAIDI100_SITE_URL", std::nullopt}}};
    const Settings settings = read_settings();
    struct Case {
        const char* what;
        std::string url;
        const char* scheme;
    };
    const std::vector<Case> cases = {
        {"account API", settings.text.kuaidi100_poll_url, "https://"},
        {"recognition", settings.text.kuaidi100_autonumber_url, "https://"},
        {"web road", settings.text.kuaidi100_web_url, "https://"},
        // The classic roads keep the hosts they were built with.
        {"classic API", settings.text.kuaidi100_api_url, "http://"},
        {"classic site", settings.text.kuaidi100_site_url, "http://"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.url.starts_with(c.scheme)) << c.what << ": " << c.url;
    }
    EXPECT_TRUE(secret_may_travel_to(poll_query_address(poll_service(settings))));
    EXPECT_TRUE(secret_may_travel_to(
        autonumber_address(settings.text.kuaidi100_autonumber_url, "3101234567890", "key")));
}

// Each exchange that carries the key or a signature, for one address.
struct Sent {
    Failure autonumber;
    AccountCheck check;
    Outcome<HttpReply> query;
};

Sent send_all(const std::string& url, const PollAccount& account) {
    auto autonumber = ask_autonumber(url, "3101234567890", account.key);
    return Sent{autonumber ? Failure{} : autonumber.failure(), check_poll_account({url, account}),
                poll_query({url, account}, "zhongtong", "3101234567890")};
}

TEST(SecretAddress, KeyBoundForPlainHttpElsewhereIsRefused) {
    // Answers anything with an empty JSON array, except under /away, which
    // sends the request on to plain http on another host.
    testing::RawHttpServer server([](const testing::RecordedRequest& request) {
        if (request.request_line().find(" /away/") != std::string::npos) {
            return testing::ScriptedReply{
                "HTTP/1.1 307 Temporary Redirect\r\nLocation: "
                "http://kuaidi100.example/poll/query.do\r\nContent-Length: 0\r\n\r\n"};
        }
        return testing::ScriptedReply{
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n[]"};
    });
    const std::string port = std::to_string(server.port());
    const PollAccount account{"CUSTOMER1", "secretKey123"};
    struct Case {
        std::string url;
        bool refused;
        size_t reaching_here; // requests the server here receives from the three exchanges
    };
    const std::vector<Case> cases = {
        {"http://kuaidi100.example", true, 0},
        {"HTTP://kuaidi100.example", true, 0},
        {"http://127.0.0.1@kuaidi100.example", true, 0},
        {"http://127.0.0.1:" + port + "/away", true, 3},
        {"http://127.0.0.1:" + port, false, 3},
        {"http://localhost:" + port, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const size_t before = server.requests().size();
        const Sent sent = send_all(c.url, account);
        EXPECT_EQ(is_secret_refusal(sent.autonumber), c.refused) << sent.autonumber.detail;
        EXPECT_EQ(sent.check.verdict == AccountVerdict::address_not_private, c.refused)
            << sent.check.detail;
        EXPECT_EQ(!sent.query && is_secret_refusal(sent.query.failure()), c.refused);
        EXPECT_EQ(server.requests().size() - before, c.reaching_here);
        for (const std::string& detail :
             {sent.autonumber.detail, sent.check.detail,
              sent.query ? std::string() : sent.query.failure().detail}) {
            EXPECT_EQ(detail.find(account.key), std::string::npos) << detail;
        }
        if (c.refused) {
            const std::string page = poll_query_page("zhongtong", "3101234567890", sent.query);
            EXPECT_NE(page.find("不是 https 地址"), std::string::npos) << page;
        }
    }
}

} // namespace
} // namespace kesvane
