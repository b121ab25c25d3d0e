// post_form and download_bytes against a raw server on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>

#include "net/form_post.h"
#include "tests/net/raw_http_server.h"

namespace kesvane {
namespace {

using testing::RawHttpServer;
using testing::RecordedRequest;
using testing::reply_text;
using testing::quick_control;
using testing::ScriptedReply;
using Strings = std::vector<std::string>;

std::string host_line(const RawHttpServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.port());
}

TEST(PostForm, SendsExactlyTheThreeHeaderLinesAndTheBody) {
    // One body has an '=' inside a value and the other is empty. Each is sent as given, and
    // Content-Length matches its size, including 0.
    for (const std::string& body :
         {std::string("action=getBatchMailTrace&isin=1&mailCode=AB1&code=x=y"), std::string()}) {
        // A fresh server per body keeps exactly one request in requests().
        RawHttpServer server(
            [](const RecordedRequest&) { return ScriptedReply{reply_text("200 OK", "reply")}; });
        const std::string url = server.url("/queryMail.do");

        EXPECT_EQ(body_of(post_form(url, url, body, quick_control())), "reply");

        const std::vector<RecordedRequest> seen = server.requests();
        ASSERT_EQ(seen.size(), 1u);
        // The list is compared whole, so the request must have no header beyond these five, in
        // this order.
        const Strings expected{"POST /queryMail.do HTTP/1.1", host_line(server),
                               "Content-Type: application/x-www-form-urlencoded", "Referer: " + url,
                               "Content-Length: " + std::to_string(body.size())};
        EXPECT_EQ(seen[0].lines(), expected);
        EXPECT_EQ(seen[0].body, body);
    }
}

TEST(PostForm, ReturnsTheRawReplyUpToTheFirstZeroByte) {
    // UTF-8 bytes come back unconverted; an error status changes nothing.
    RawHttpServer server([](const RecordedRequest&) {
        // The 11-byte body has a zero byte after its sixth byte. post_form must return the six
        // bytes before it, despite the 500 status.
        return ScriptedReply{reply_text("500 Internal Server Error",
                                        std::string("\xE6\x9F\xA5\xE8\xAF\xA2\0tail", 11))};
    });
    EXPECT_EQ(body_of(post_form(server.url("/q"), "", "a=1", quick_control())),
              "\xE6\x9F\xA5\xE8\xAF\xA2");
}

TEST(PostForm, SendsAnEmptyRefererLine) {
    RawHttpServer server(
        [](const RecordedRequest&) { return ScriptedReply{reply_text("200 OK", "r")}; });
    // The reply is thrown away; only what was sent is checked.
    static_cast<void>(post_form(server.url("/q"), "", "a=1", quick_control()));
    const Strings lines = server.requests().at(0).lines();
    // Even with an empty referer the line is sent, so there are still five lines, the fourth being
    // "Referer:" with nothing after it.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Referer:");
}

TEST(PostForm, BrokenOffReplyGivesTheEmptyText) {
    RawHttpServer server([](const RecordedRequest&) {
        // The reply declares 50 bytes but carries only 9.
        return ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nonly part", true};
    });
    RequestControl control = quick_control();
    // The shorter stall timeout ends the wait for the missing bytes after 300 ms.
    control.stall_timeout = std::chrono::milliseconds(300);
    const Outcome<HttpReply> reply = post_form(server.url("/q"), "", "a=1", control);
    EXPECT_EQ(body_of(reply), "");
    // Why it is no reply comes back with it.
    ASSERT_FALSE(reply);
    EXPECT_FALSE(reply.failure().detail.empty());
}

TEST(DownloadBytes, ReturnsEveryByteOfThePlainGet) {
    // The 18 bytes include zero bytes. download_bytes must return all of them, unlike post_form,
    // which stops at the first zero.
    const std::string image("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\x01", 18);
    RawHttpServer server(
        [&](const RecordedRequest&) { return ScriptedReply{reply_text("200 OK", image)}; });

    EXPECT_EQ(body_of(download_bytes(server.url("/image"), quick_control())), image);

    // A plain GET sends only its request line and Host.
    const Strings expected{"GET /image HTTP/1.1", host_line(server)};
    EXPECT_EQ(server.requests().at(0).lines(), expected);
}

TEST(FormPostAndDownload, UnreachableHostGivesTheEmptyText) {
    int closed_port = 0;
    {
        RawHttpServer gone([](const RecordedRequest&) { return ScriptedReply{}; });
        // The port is read while the server is alive; after the block ends the server is gone and
        // nothing of this test listens there.
        closed_port = gone.port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port) + "/queryMail.do";
    EXPECT_EQ(body_of(post_form(url, url, "a=1", quick_control())), "");
    EXPECT_EQ(body_of(download_bytes(url, quick_control())), "");
}

} // namespace
} // namespace kesvane
