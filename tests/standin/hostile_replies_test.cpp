/*
 * Checks the replies the server gives to particular sample numbers. For the /api number
 * hostile<b>, the page carries a script and callbacks to /hostile paths on the server's own port,
 * while the number itself is shown escaped. A captcha code fixed through sites is drawn, stored
 * for the session and accepted. For the number TRICKLE1, the reply body goes out a byte at a time
 * and must end promptly once sites.stop() is called.
 */
#include "tools/standin/hostile_replies.h"
#include "tests/standin/raw_http.h"
#include "tests/standin/standin_fixture.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

class HostileReplies : public StandinTest {
protected:
    // Unlike the ChinaPost helper, this one does not check the cookie's shape; it returns
    // name=value up to the first semicolon.
    std::string new_session() {
        const auto res = get("/image");
        EXPECT_TRUE(res);
        const std::string set_cookie = res->get_header_value("Set-Cookie");
        return set_cookie.substr(0, set_cookie.find(';'));
    }
};

TEST_F(HostileReplies, HostileApiNumberGetsScriptThatCallsBack) {
    const auto res = get("/api?id=7f1e4d0a8b6c3e2d&com=zhongtong&nu=hostile%3Cb%3E&show=2&muti=1"
                         "&order=desc");
    ASSERT_TRUE(res);
    const std::string& page = res->body;
    const std::string port = std::to_string(sites.port());
    EXPECT_NE(page.find("<script>"), std::string::npos);
    // The callback URLs embed the fixture's actual port, so they point back at this same server.
    EXPECT_NE(page.find("http://127.0.0.1:" + port + "/hostile/fetch?from="), std::string::npos);
    EXPECT_NE(page.find("ws://127.0.0.1:" + port + "/hostile/socket?from="), std::string::npos);
    EXPECT_NE(
        page.find("onerror=\"new Image().src = 'http://127.0.0.1:" + port + "/hostile/onerror'"),
        std::string::npos);
    EXPECT_NE(page.find(kesvane::standin::kHostileScriptMark), std::string::npos);
    // The number itself stays inert.
    EXPECT_NE(page.find("hostile&lt;b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("hostile<b>"), std::string::npos);
}

TEST_F(HostileReplies, FixedCaptchaCodeIsShownAndAccepted) {
    sites.set_captcha_code("K7PX");
    const std::string cookie = new_session();
    EXPECT_EQ(sites.last_captcha_code(), "K7PX");
    EXPECT_EQ(sites.captcha_code_of_session(cookie.substr(11)), "K7PX");
    const auto res =
        post("/queryMail.do", "action=getBatchMailTrace&isin=1&mailCode=1234567890&code=k7px",
             {{"Cookie", cookie}});
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("a1Parent1"), std::string::npos);

    // An empty fixed code returns the server to drawing random four-character codes.
    sites.set_captcha_code("");
    new_session();
    EXPECT_EQ(sites.last_captcha_code().size(), 4u);
}

TEST_F(HostileReplies, TrickleNumberGetsItsPageAByteAtATimeUntilStopped) {
    sites.set_captcha_code("K7PX");
    const std::string cookie = new_session();
    const std::string body = "action=getBatchMailTrace&isin=1&mailCode=TRICKLE1&code=K7PX";
    // The request is built by hand and sent with raw_exchange on its own thread. The reply
    // trickles out, and the test has to stop the server while that read is still in progress.
    const std::string request =
        "POST /queryMail.do HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    auto answer =
        std::async(std::launch::async, [&] { return raw_exchange(sites.port(), request); });
    // Waits until the server logs the request, then one trickle interval plus 500 ms, so the head
    // and at least one body byte have gone out.
    ASSERT_TRUE(sites.wait_for_request("/queryMail.do", std::chrono::seconds(10)));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(kesvane::standin::kTrickleIntervalMs + 500));
    const auto stopping = std::chrono::steady_clock::now();
    sites.stop();
    const std::string text = answer.get();
    // sites.stop() must cut the trickling reply off within three seconds rather than finish the
    // body.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3));

    const auto head_end = text.find("\r\n\r\n");
    ASSERT_NE(head_end, std::string::npos) << text;
    const auto length_at = text.find("Content-Length: ");
    ASSERT_NE(length_at, std::string::npos);
    // 16 is the length of "Content-Length: ". The head promises more than 500 bytes, yet only one
    // or two body bytes may arrive before the stop.
    const std::size_t promised = std::stoul(text.substr(length_at + 16));
    const std::size_t sent = text.size() - head_end - 4;
    EXPECT_GT(promised, 500u);
    EXPECT_GE(sent, 1u);
    EXPECT_LE(sent, 2u);
}

} // namespace
