// The number recognition against the stand-in: what goes over the wire and
// each kind of answer, a host that is not there and a cancel during a stall.
#include "config/config.h"
#include "config/settings.h"
#include "couriers/catalogue.h"
#include "kuaidi100/autonumber_exchange.h"
#include "tests/support/scoped_env.h"
#include "text/gbk_codec.h"
#include "tools/standin/autonumber.h"
#include "tools/standin/poll_api.h"
#include "tools/standin/standin_sites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace kesvane {
namespace {

using namespace std::chrono_literals;

class AutonumberExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp stops the test before its body runs, so no exchange is tried
        // against sites that never started.
        ASSERT_TRUE(sites.start());
        sites.export_environment();
        reload_config();
    }
    void TearDown() override {
        sites.stop();
        reload_config();
    }

    StandinSites sites;
    const std::string key = standin::kPollTestKey;
};

TEST_F(AutonumberExchange, CandidatesAndTheRequestSent) {
    const auto answer =
        ask_autonumber(read_settings().text.kuaidi100_autonumber_url, "3101234567890", key, {});
    ASSERT_TRUE(answer.ok()) << answer.failure().detail;
    const CourierSuggestion suggestion = suggestion_from_candidates(answer.value());
    EXPECT_EQ(suggestion.rows, std::vector<int>{courier_index_by_name(gbk("韵达"))});
    EXPECT_EQ(suggestion.unlisted, std::vector<std::string>{gbk("京东物流")});
    EXPECT_EQ(answer.value()[0].length_pre, 13);

    // wait_for_request gives the request recorded for that path within 2 s. The target shows a GET
    // with num before key in the query.
    const auto request = sites.wait_for_request("/autonumber/auto", 2s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->target, "/autonumber/auto?num=3101234567890&key=kesvaneStandinKey");
}

TEST_F(AutonumberExchange, NumberGoesAsEscapedUtf8) {
    const auto answer =
        ask_autonumber(read_settings().text.kuaidi100_autonumber_url, gbk("单号 1&2"), key, {});
    ASSERT_TRUE(answer.ok()) << answer.failure().detail;
    EXPECT_TRUE(answer.value().empty());
    const auto request = sites.wait_for_request("/autonumber/auto", 2s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target,
              "/autonumber/auto?num=%E5%8D%95%E5%8F%B7%201%262&key=kesvaneStandinKey");
}

TEST_F(AutonumberExchange, Refusals) {
    struct Case {
        std::string number;
        std::string key;
        int code;
    };
    const std::vector<Case> cases = {
        {"AUTO201", key, kAutonumberInvalidNumber},
        {"AUTO601", key, kAutonumberNotOpened},
        {"AUTO701", key, kAutonumberKeyMissing},
        {"3101234567890", "", kAutonumberKeyMissing},
        {"3101234567890", "notTheKey", kAutonumberNotOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number + " " + c.key);
        const auto answer =
            ask_autonumber(read_settings().text.kuaidi100_autonumber_url, c.number, c.key, {});
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.failure().kind, FailureKind::refused);
        EXPECT_EQ(answer.failure().code, c.code);
        EXPECT_FALSE(answer.failure().detail.empty());
    }
}

TEST_F(AutonumberExchange, PageThatIsNoJson) {
    const auto answer =
        ask_autonumber(read_settings().text.kuaidi100_autonumber_url, "NOTJSON", key, {});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.failure().kind, FailureKind::parse);
}

TEST_F(AutonumberExchange, ErrorStatusKeepsTheStatus) {
    // The service's path under another folder: the stand-in's 404 page.
    testing::ScopedEnv env;
    // ScopedEnv sets the URL for this test only, and read_settings picks it up without
    // reload_config. The 404 status comes back as the failure code, with kind exchange.
    env.set("KESVANE_KUAIDI100_AUTONUMBER_URL", sites.base_url() + "/nowhere");
    const auto answer =
        ask_autonumber(read_settings().text.kuaidi100_autonumber_url, "3101234567890", key, {});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.failure().kind, FailureKind::exchange);
    EXPECT_EQ(answer.failure().code, 404);
}

TEST_F(AutonumberExchange, UnreachableHost) {
    StandinSites gone;
    ASSERT_TRUE(gone.start());
    // Sites that are started and then stopped leave an address whose port no longer listens. The
    // exchange must fail as exchange with detail "no reply".
    const std::string dead = gone.base_url();
    gone.stop();
    testing::ScopedEnv env;
    env.set("KESVANE_KUAIDI100_AUTONUMBER_URL", dead);
    const auto answer =
        ask_autonumber(read_settings().text.kuaidi100_autonumber_url, "3101234567890", key, {});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.failure().kind, FailureKind::exchange);
    EXPECT_EQ(answer.failure().detail, "no reply");
}

TEST_F(AutonumberExchange, CancelDuringAStallEndsAtOnce) {
    std::atomic<bool> cancel{false};
    RequestControl control;
    control.cancel = &cancel;
    std::thread canceller([&] {
        sites.wait_for_request("/autonumber/auto", 5s);
        std::this_thread::sleep_for(100ms);
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const auto answer = ask_autonumber(read_settings().text.kuaidi100_autonumber_url,
                                       standin::kAutonumberStallNumber, key, control);
    const auto took = std::chrono::steady_clock::now() - start;
    // The thread is joined before any ASSERT can return early. Destroying a joinable std::thread
    // calls std::terminate.
    canceller.join();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.failure().kind, FailureKind::exchange);
    EXPECT_EQ(answer.failure().detail, kCancelledDetail);
    EXPECT_LT(took, 3s);
}

} // namespace
} // namespace kesvane
