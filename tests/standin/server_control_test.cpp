#include "tests/standin/standin_fixture.h"

#include <functional>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

class ServerControl : public StandinTest {};

// A reply held back for a minute must not hold up stop(); the bound below
// only tells "interrupted" from "waited the minute out".
TEST_F(ServerControl, StopEndsLongWaitsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(kesvane::StandinSites&)> slow_down;
        std::function<httplib::Result(httplib::Client&)> request;
        const char* path;
    };
    // Each case holds its reply back a different way: by a set API delay, by a number the server
    // itself answers slowly, or by a form delay. The delays are 60000 and stay set until they are
    // reset at the end of the case.
    const std::vector<Case> cases = {
        {"API delay", [](auto& s) { s.set_api_delay(60000); },
         [](httplib::Client& c) {
             return c.Get("/api?id=7f1e4d0a8b6c3e2d&com=dhl&nu=1234567890"
                          "&show=2&muti=1&order=desc");
         },
         "/api"},
        {"slow number", [](auto&) {},
         [](httplib::Client& c) {
             return c.Get("/api?id=7f1e4d0a8b6c3e2d&com=dhl&nu=SLOW60&show=2&muti=1&order=desc");
         },
         "/api"},
        {"form delay", [](auto& s) { s.set_form_delay(60000); },
         [](httplib::Client& c) {
             return c.Post("/queryMail.do", "action=getBatchMailTrace&isin=1&mailCode=1&code=A",
                           "application/x-www-form-urlencoded");
         },
         "/queryMail.do"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case stopped the server, so every case after the first starts it again
        // before slowing it down.
        if (!sites.running()) {
            ASSERT_TRUE(sites.start());
        }
        c.slow_down(sites);
        sites.clear_requests();
        auto client = this->client();
        // The request blocks until the reply comes or the server stops, so it runs on its own
        // thread. The lambda captures `client` and `c` by reference, which is why `pending` is
        // waited on within this iteration.
        auto pending = std::async(std::launch::async, [&] { return c.request(client); });
        // Waiting until the request is logged makes sure stop() is called while the reply is being
        // held, not before the request arrived.
        ASSERT_TRUE(sites.wait_for_request(c.path, 5s));
        // The request is still pending after 200 ms, which shows the delay took effect.
        EXPECT_EQ(pending.wait_for(200ms), std::future_status::timeout);

        const auto start = std::chrono::steady_clock::now();
        sites.stop();
        // The 10 s bound is far below the 60 s delay, so passing it means stop() cut the wait
        // short.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_FALSE(sites.running());
        // Once the server has stopped, the client thread must return with a reply or an error.
        EXPECT_EQ(pending.wait_for(10s), std::future_status::ready);
        // Both delays go back to zero so that the next case and TearDown start with no delay set.
        sites.set_api_delay(0);
        sites.set_form_delay(0);
    }
}

TEST_F(ServerControl, RestartsAndRefusesASecondStart) {
    // The fixture has already started `sites`, so a second start fails.
    EXPECT_FALSE(sites.start());
    const int port = sites.port();
    sites.stop();
    // After stop() the port reads 0, and nothing answers on the old port.
    EXPECT_EQ(sites.port(), 0);
    EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/"));
    ASSERT_TRUE(sites.start(port));
    EXPECT_EQ(sites.port(), port);
    // The default version reply shows that the server started again on the same port is serving.
    EXPECT_EQ(get("/soft/updata.gif")->body, "1.2");

    kesvane::StandinSites other;
    EXPECT_FALSE(other.start(port)); // the port is taken
}

TEST_F(ServerControl, WaitForRequestFindsEarlierAndLaterOnes) {
    get("/");
    // The request to "/" is already in the log, so a zero wait finds it at once.
    EXPECT_TRUE(sites.wait_for_request("/", 0ms));
    // No request to "/image" has been made yet. The request to "/" does not match it, so the wait
    // times out after 50 ms.
    EXPECT_FALSE(sites.wait_for_request("/image", 50ms));
    // This request arrives about 100 ms after the wait below starts, so wait_for_request has to
    // notice a request logged while it waits.
    auto later = std::async(std::launch::async, [this] {
        std::this_thread::sleep_for(100ms);
        get("/image");
    });
    const auto found = sites.wait_for_request("/image", 5s);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->method, "GET");
    // The thread is joined before the log is cleared, so its request cannot reach the log after
    // clear_requests.
    later.get();
    sites.clear_requests();
    EXPECT_TRUE(sites.requests().empty());
}

} // namespace
