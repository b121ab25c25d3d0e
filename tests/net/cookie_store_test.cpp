// The cookie store every exchange of the process shares. A binary of its own,
// since the cookies it sets would show up in the other tests' requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "net/form_post.h"
#include "net/web_request.h"
#include "tests/net/raw_http_server.h"

namespace kesvane {
namespace {

using testing::quick_control;
using testing::RawHttpServer;
using testing::RecordedRequest;
using testing::reply_text;
using testing::ScriptedReply;
using Strings = std::vector<std::string>;

// The captcha download sets JSESSIONID, and both the form post and the web request, sent through
// different functions, must carry it back.
TEST(CookieStore, CookieOfTheCaptchaDownloadGoesWithTheFormPostAndWebRequest) {
    RawHttpServer server([](const RecordedRequest& request) {
        // Only "GET /image" gets the cookie; every other request gets a plain "ok".
        if (request.request_line().starts_with("GET /image ")) {
            // The length 4 keeps the trailing zero byte in the body, which is the size asserted
            // below.
            return ScriptedReply{reply_text("200 OK", std::string("GIF\0", 4),
                                            "Set-Cookie: JSESSIONID=c4ptch4; Path=/\r\n")};
        }
        return ScriptedReply{reply_text("200 OK", "ok")};
    });
    const std::string form_url = server.url("/queryMail.do");
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());

    ASSERT_EQ(body_of(download_bytes(server.url("/image"), quick_control())).size(), 4u);
    EXPECT_EQ(body_of(post_form(form_url, form_url, "code=1", quick_control())), "ok");
    EXPECT_EQ(body_of(web_request(server.url("/api"), "", std::nullopt, "", "", quick_control())),
              "ok");

    const std::vector<RecordedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    // The post's lines are compared whole and in order, with Cookie between Host and Content-Type;
    // Content-Length 6 is the size of "code=1".
    const Strings post_lines{
        "POST /queryMail.do HTTP/1.1", host,
        "Cookie: JSESSIONID=c4ptch4",  "Content-Type: application/x-www-form-urlencoded",
        "Referer: " + form_url,        "Content-Length: 6"};
    EXPECT_EQ(seen[1].lines(), post_lines);
    // For the web request only the presence of the Cookie line is checked, not its place.
    const Strings get_lines = seen[2].lines();
    EXPECT_NE(std::find(get_lines.begin(), get_lines.end(), "Cookie: JSESSIONID=c4ptch4"),
              get_lines.end());
}

TEST(CookieStore, ParallelWorkersShareItSafely) {
    std::atomic<int> counter{0};
    RawHttpServer server([&](const RecordedRequest&) {
        // Reply n sets cookie n(n % 7), so reply 7 sets n0 and reply 8 sets n1. Over the 40 worker
        // requests each of the seven names is set at least five times, which the store must keep
        // as one cookie each.
        const int n = ++counter;
        return ScriptedReply{
            reply_text("200 OK", "ok", "Set-Cookie: n" + std::to_string(n % 7) + "=v\r\n")};
    });
    std::atomic<int> answered{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                if (body_of(web_request(server.url("/w"), "", std::nullopt, "", "",
                                        quick_control())) == "ok") {
                    ++answered;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // 40 is 4 workers times 10 requests.
    EXPECT_EQ(answered, 40);

    // Every cookie the workers were given is in the one store: the next
    // request carries all seven, each once.
    ASSERT_EQ(body_of(web_request(server.url("/after"), "", std::nullopt, "", "", quick_control())),
              "ok");
    const std::vector<RecordedRequest> seen = server.requests();
    ASSERT_FALSE(seen.empty());
    std::string cookie_line;
    // If several Cookie lines were sent, the last one is the one parsed.
    for (const std::string& line : seen.back().lines()) {
        if (line.starts_with("Cookie: ")) {
            cookie_line = line.substr(8);
        }
    }
    Strings cookies;
    // Cookies are split on "; " and start moves past each separator. For the last cookie, end
    // becomes the line's length and start passes it, which ends the loop.
    for (size_t start = 0; start < cookie_line.size();) {
        size_t end = cookie_line.find("; ", start);
        end = end == std::string::npos ? cookie_line.size() : end;
        const std::string cookie = cookie_line.substr(start, end - start);
        // The process's other cookies for 127.0.0.1 go along as well.
        if (cookie.starts_with("n")) {
            cookies.push_back(cookie);
        }
        start = end + 2;
    }
    // Sorting makes the comparison independent of the order the store sends cookies in.
    std::sort(cookies.begin(), cookies.end());
    EXPECT_EQ(cookies, (Strings{"n0=v", "n1=v", "n2=v", "n3=v", "n4=v", "n5=v", "n6=v"}))
        << cookie_line;
}

} // namespace
} // namespace kesvane
