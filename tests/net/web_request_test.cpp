// web_request against a raw server on 127.0.0.1 that records every request.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <thread>

#include "tests/net/raw_http_server.h"
#include "net/web_request.h"

namespace kesvane {
namespace {

using testing::quick_control;
using testing::RawHttpServer;
using testing::RecordedRequest;
using testing::reply_text;
using testing::ScriptedReply;
using Strings = std::vector<std::string>;

// The default header lines each test expects web_request to send, in this order, when the caller's
// block does not replace them.
const std::string user_agent_line =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
const std::string accept_line =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*";
const std::string language_line = "Accept-Language: zh-cn";
const std::string form_type_line = "Content-Type: application/x-www-form-urlencoded";

// The routine as these tests read it: the body, and the final reply's
// headers into `response_headers` when given (empty for a failure).
std::string request_body(const std::string& url, const std::string& method,
                         const std::optional<std::string>& proxy, const std::string& headers,
                         const std::string& body, std::string* response_headers,
                         const RequestControl& control) {
    // Success and failure both pass through body_of; the failure tests below expect the empty text
    // from it.
    const Outcome<HttpReply> reply = web_request(url, method, proxy, headers, body, control);
    if (response_headers != nullptr) {
        *response_headers = reply ? reply.value().headers : std::string();
    }
    return body_of(reply);
}

// A 200 reply whose Content-Length matches body, with the connection's writing side shut after it.
ScriptedReply ok(std::string_view body) {
    return {reply_text("200 OK", body)};
}

std::string host_line(const RawHttpServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.port());
}

// The one request the server saw.
RecordedRequest only_request(const RawHttpServer& server) {
    const std::vector<RecordedRequest> seen = server.requests();
    // Checks the count, then falls back to an empty request so the caller's comparisons fail
    // instead of front() reading an empty vector.
    EXPECT_EQ(seen.size(), 1u);
    return seen.empty() ? RecordedRequest{} : seen.front();
}

// Order checked line by line: request line with path and query, Host, User-Agent, Accept, a
// Referer holding the full URL, Accept-Language. A GET sends no body, Content-Type or
// Content-Length.
TEST(WebRequest, GetSendsTheFixedHeaderLinesInOrder) {
    RawHttpServer server([](const RecordedRequest&) { return ok("hello"); });
    const std::string url = server.url("/a/b?x=1&y=2");

    // nullptr: the reply headers are not wanted.
    EXPECT_EQ(request_body(url, "GET", std::nullopt, "", "", nullptr, quick_control()), "hello");

    const Strings expected{
        "GET /a/b?x=1&y=2 HTTP/1.1", host_line(server), user_agent_line, accept_line,
        "Referer: " + url,           language_line};
    const RecordedRequest request = only_request(server);
    EXPECT_EQ(request.lines(), expected);
    EXPECT_EQ(request.body, "");
}

// sent_method is the method expected on the request line; sends_body says whether the body may go
// out.
struct MethodCase {
    const char* method;
    const char* body;
    const char* sent_method;
    bool sends_body;
};

class WebRequestMethod : public ::testing::TestWithParam<MethodCase> {};

TEST_P(WebRequestMethod, IsNormalisedAndCarriesTheBodyOnlyForPost) {
    const MethodCase& c = GetParam();
    RawHttpServer server([](const RecordedRequest&) { return ok("done"); });
    const std::string url = server.url("/form");

    EXPECT_EQ(request_body(url, c.method, std::nullopt, "", c.body, nullptr, quick_control()),
              "done");

    Strings expected{std::string(c.sent_method) + " /form HTTP/1.1",
                     host_line(server),
                     user_agent_line,
                     accept_line,
                     "Referer: " + url,
                     language_line};
    // An empty POST body adds no Content-Type or Content-Length lines, as the second row checks.
    const std::string body = c.sends_body ? c.body : "";
    if (!body.empty()) {
        expected.push_back(form_type_line);
        expected.push_back("Content-Length: " + std::to_string(body.size()));
    }
    const RecordedRequest request = only_request(server);
    EXPECT_EQ(request.lines(), expected);
    EXPECT_EQ(request.body, body);
}

// Rows: a method equal to "post" in any letter case is sent as typed with its body; PUT, empty and
// "get" all go out as GET with the body dropped.
INSTANTIATE_TEST_SUITE_P(Methods, WebRequestMethod,
                         ::testing::Values(MethodCase{"POST", "nu=AB12&com=ems", "POST", true},
                                           MethodCase{"POST", "", "POST", true},
                                           MethodCase{"post", "a=1", "post", true},
                                           MethodCase{"PoSt", "a=1", "PoSt", true},
                                           MethodCase{"PUT", "a=1", "GET", false},
                                           MethodCase{"", "a=1", "GET", false},
                                           MethodCase{"get", "", "GET", false}));

struct HeaderCase {
    // Raw header text from the caller, each line ending in CR LF.
    const char* caller_block;
    // Lines after User-Agent; "{url}" stands for the request address.
    Strings lines;
};

class WebRequestHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WebRequestHeaders, CallerLinesComeFirstAndSuppressMatchingDefaults) {
    const HeaderCase& c = GetParam();
    RawHttpServer server([](const RecordedRequest&) { return ok("ok"); });
    const std::string url = server.url("/h");

    request_body(url, "GET", std::nullopt, c.caller_block, "", nullptr, quick_control());

    // Caller lines follow User-Agent directly, ahead of whichever defaults are still sent.
    Strings expected{"GET /h HTTP/1.1", host_line(server), user_agent_line};
    // "{accept}" and "{referer}" expand to the default Accept line and a Referer with the request
    // URL; any other entry is expected word for word.
    for (const std::string& line : c.lines) {
        if (line == "{accept}") {
            expected.push_back(accept_line);
        } else if (line == "{referer}") {
            expected.push_back("Referer: " + url);
        } else {
            expected.push_back(line);
        }
    }
    EXPECT_EQ(only_request(server).lines(), expected);
}

// Rows: a default is dropped when the caller's block holds its name followed by ": ", in any
// letter case. So "X-Accept: 1" drops Accept and "referer:" drops Referer, and the caller's order
// is kept.
INSTANTIATE_TEST_SUITE_P(
    Blocks, WebRequestHeaders,
    ::testing::Values(
        HeaderCase{"Accept: text/plain\r\n",
                   {"Accept: text/plain", "{referer}", "Accept-Language: zh-cn"}},
        // The search is not bound to the start of a line.
        HeaderCase{"X-Accept: 1\r\n", {"X-Accept: 1", "{referer}", "Accept-Language: zh-cn"}},
        HeaderCase{"referer: http://elsewhere/\r\n",
                   {"referer: http://elsewhere/", "{accept}", "Accept-Language: zh-cn"}},
        HeaderCase{"ACCEPT-LANGUAGE: en\r\n", {"ACCEPT-LANGUAGE: en", "{accept}", "{referer}"}},
        HeaderCase{"X-One: 1\r\nX-Two: 2\r\n",
                   {"X-One: 1", "X-Two: 2", "{accept}", "{referer}", "Accept-Language: zh-cn"}},
        // "Accept-Language: " does not hold "Accept: ".
        HeaderCase{"Accept-Language: en\r\nAccept: */*\r\nReferer: r\r\n",
                   {"Accept-Language: en", "Accept: */*", "Referer: r"}}));

TEST(WebRequest, GoesThroughTheGivenProxyWithTheAbsoluteAddress) {
    // The loopback server plays the proxy.
    RawHttpServer proxy([](const RecordedRequest&) { return ok("via proxy"); });
    const std::string url = "http://tracking.example.invalid:8080/api?id=k&nu=1";
    const std::string proxy_name = "127.0.0.1:" + std::to_string(proxy.port());

    EXPECT_EQ(request_body(url, "", proxy_name, "", "", nullptr, quick_control()), "via proxy");

    // Through a proxy the request line carries the whole URL and Host names the target, not the
    // proxy; the empty method becomes GET.
    const Strings expected{"GET " + url + " HTTP/1.1",
                           "Host: tracking.example.invalid:8080",
                           user_agent_line,
                           accept_line,
                           "Referer: " + url,
                           language_line};
    EXPECT_EQ(only_request(proxy).lines(), expected);
}

TEST(WebRequest, OnlyBytesThatCannotStandInTheRequestLineAreEscaped) {
    RawHttpServer server([](const RecordedRequest&) { return ok("ok"); });
    const std::string url = server.url("/q?nu=A B#1&code=<x>|\"{}^\t\xB2\xE9\r\nX-Injected: 1");

    request_body(url, "GET", std::nullopt, "", "", nullptr, quick_control());

    const Strings lines = only_request(server).lines();
    ASSERT_EQ(lines.size(), 6u);
    // Space, #, tab, CR and LF become %XX, while <>|"{}^ and bytes above 0x7F stay raw. Escaping
    // CR LF keeps "X-Injected: 1" inside the request line, so six lines arrive, not seven.
    EXPECT_EQ(lines[0],
              "GET /q?nu=A%20B%231&code=<x>|\"{}^%09\xB2\xE9%0D%0AX-Injected:%201 HTTP/1.1");
    // The Referer escapes only CR and LF, keeping space, # and tab as given.
    EXPECT_EQ(lines[4], "Referer: " + server.url("/q?nu=A B#1&code=<x>|\"{}^\t\xB2\xE9%0D%0AX-"
                                                 "Injected: 1"));
}

// A 404 still yields its body.
TEST(WebRequest, ReturnsTheBodyOfAnErrorReply) {
    RawHttpServer server([](const RecordedRequest&) {
        return ScriptedReply{reply_text("404 Not Found", "no such page")};
    });
    EXPECT_EQ(
        request_body(server.url("/missing"), "", std::nullopt, "", "", nullptr, quick_control()),
        "no such page");
}

// Twelve bytes are sent; the result ends at the zero after "before".
TEST(WebRequest, BodyEndsAtItsFirstZeroByte) {
    RawHttpServer server(
        [](const RecordedRequest&) { return ok(std::string("before\0after", 12)); });
    EXPECT_EQ(request_body(server.url(), "", std::nullopt, "", "", nullptr, quick_control()),
              "before");
}

TEST(WebRequest, BodyOverTheBoundIsCutThere) {
    RawHttpServer server([](const RecordedRequest&) { return ok(std::string(5000, 'x')); });
    RequestControl control = quick_control();
    // 5000 bytes arrive but only the first 1000 are kept.
    control.max_body_bytes = 1000;
    EXPECT_EQ(request_body(server.url(), "", std::nullopt, "", "", nullptr, control),
              std::string(1000, 'x'));
}

TEST(WebRequest, FollowsRedirectsAndReportsTheFinalHeaders) {
    // The relative Location "/new" is requested from the same server.
    RawHttpServer server([](const RecordedRequest& request) {
        if (request.request_line().starts_with("GET /old ")) {
            return ScriptedReply{reply_text("302 Found", "moved", "Location: /new\r\n")};
        }
        return ScriptedReply{reply_text("200 OK", "arrived", "X-Final: yes\r\n")};
    });
    std::string headers;

    EXPECT_EQ(request_body(server.url("/old"), "", std::nullopt, "", "", &headers, quick_control()),
              "arrived");

    // The final reply's head exactly as sent, blank line included; 7 is the length of "arrived".
    EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nX-Final: yes\r\n\r\n");
    const std::vector<RecordedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].request_line(), "GET /new HTTP/1.1");
}

struct RedirectCase {
    const char* status;
    const char* second_method; // "" when the form is not posted again
};

class WebRequestPostRedirect : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(WebRequestPostRedirect, TurnsIntoGetExceptFor307And308) {
    const RedirectCase& c = GetParam();
    const std::string status = c.status;
    // status is captured by value, since the serving thread calls this lambda.
    RawHttpServer server([status](const RecordedRequest& request) {
        if (request.request_line().find(" /form ") != std::string::npos) {
            return ScriptedReply{reply_text(status, "", "Location: /result\r\n")};
        }
        return ScriptedReply{reply_text("200 OK", "result")};
    });

    EXPECT_EQ(request_body(server.url("/form"), "post", std::nullopt, "", "a=1", nullptr,
                           quick_control()),
              "result");

    const std::vector<RecordedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    // An empty second_method means the second request must be a GET without body, Content-Length
    // or Content-Type.
    const bool posted_again = *c.second_method != '\0';
    EXPECT_EQ(seen[1].request_line(),
              std::string(posted_again ? c.second_method : "GET") + " /result HTTP/1.1");
    EXPECT_EQ(seen[1].body, posted_again ? "a=1" : "");
    const Strings lines = seen[1].lines();
    const bool has_length =
        std::find(lines.begin(), lines.end(), "Content-Length: 3") != lines.end();
    const bool has_type = std::find(lines.begin(), lines.end(), form_type_line) != lines.end();
    EXPECT_EQ(has_length, posted_again);
    EXPECT_EQ(has_type, posted_again);
}

// Rows: 301, 302 and 303 turn the POST into a GET; 307 and 308 post again with the method spelled
// as typed.
INSTANTIATE_TEST_SUITE_P(Statuses, WebRequestPostRedirect,
                         ::testing::Values(RedirectCase{"301 Moved Permanently", ""},
                                           RedirectCase{"302 Found", ""},
                                           RedirectCase{"303 See Other", ""},
                                           RedirectCase{"307 Temporary Redirect", "post"},
                                           RedirectCase{"308 Permanent Redirect", "post"}));

TEST(WebRequest, ResponseHeadersAreNotLimitedInLength) {
    const std::string long_value(3000, 'v');
    RawHttpServer server([&](const RecordedRequest&) {
        return ScriptedReply{reply_text("200 OK", "b", "X-Long: " + long_value + "\r\n")};
    });
    // Starts as "stale" so the test sees it replaced by the full head with its 3000-byte value.
    std::string headers = "stale";

    request_body(server.url(), "", std::nullopt, "", "", &headers, quick_control());

    EXPECT_EQ(headers,
              "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nX-Long: " + long_value + "\r\n\r\n");
}

TEST(WebRequest, StalledReplyEndsByTheTimeoutWithWhatArrived) {
    // Three replies: nothing, a head promising 100 bytes, and that head with 7 of them.
    // stall_after keeps each connection open, so only the 300 ms stall timeout ends the call,
    // which returns whatever body arrived.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", "partial"},
    };
    for (const auto& [sent, expected] : cases) {
        // A new server each round; its destructor ends its thread before the next one starts.
        RawHttpServer server([reply = sent](const RecordedRequest&) {
            return ScriptedReply{reply, true};
        });
        RequestControl control = quick_control();
        control.stall_timeout = std::chrono::milliseconds(300);

        EXPECT_EQ(request_body(server.url(), "", std::nullopt, "", "", nullptr, control), expected)
            << sent;
    }
}

TEST(WebRequest, TricklingReplyEndsAtTheDeadlineWithWhatArrived) {
    // A byte every 10 ms never trips the stall limit; the deadline ends it.
    const std::string sent =
        "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x');
    // At 10 ms a byte, 100000 bytes would take over 1000 s, so the 2000 ms deadline is what ends
    // the call.
    RawHttpServer server([&](const RecordedRequest&) {
        return ScriptedReply{sent, true, std::chrono::milliseconds(10)};
    });
    RequestControl control = quick_control();
    control.deadline = std::chrono::milliseconds(2000);

    const auto started = std::chrono::steady_clock::now();
    const std::string result =
        request_body(server.url(), "", std::nullopt, "", "", nullptr, control);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);

    // The lower bound shows the call ran to about the deadline; the upper one leaves room for
    // scheduling.
    EXPECT_GE(took.count(), 1900);
    EXPECT_LT(took.count(), 4000);
    EXPECT_FALSE(result.empty()) << "the bytes that came are kept";
    // Only x bytes: the head is not part of the result.
    EXPECT_EQ(result, std::string(result.size(), 'x'));
    // Also checks the defaults: a 60 s deadline and a 4 MiB body cap, 4194304 bytes.
    EXPECT_EQ(RequestControl{}.deadline, std::chrono::milliseconds(60000));
    EXPECT_EQ(RequestControl{}.max_body_bytes, 4u * 1024u * 1024u);
}

TEST(WebRequest, CancelFromAnotherThreadEndsAStalledCallAtOnce) {
    RawHttpServer server([](const RecordedRequest&) {
        return ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart", true};
    });
    std::atomic<bool> cancel{false};
    RequestControl control;
    control.cancel = &cancel;
    // A 60 s stall limit means only the cancel flag can end the call in time.
    control.stall_timeout = std::chrono::seconds(60);

    auto call = std::async(std::launch::async, [&] {
        const Outcome<HttpReply> reply =
            web_request(server.url(), "", std::nullopt, "", "", control);
        // A cancelled exchange says so, whatever had arrived.
        EXPECT_TRUE(!reply && is_cancelled(reply.failure()));
        return std::make_pair(body_of(reply), std::chrono::steady_clock::now());
    });
    // The server records the request before it replies, so once it shows up the call is waiting on
    // the reply; the extra 100 ms gives the partial bytes time to arrive.
    while (server.requests().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto cancelled_at = std::chrono::steady_clock::now();
    cancel = true;
    // The 10 s bound keeps a cancel that does nothing from hanging the test; ASSERT stops before
    // get() would block.
    ASSERT_EQ(call.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [result, returned_at] = call.get();

    // Empty although "part" was sent.
    EXPECT_EQ(result, "");
    // The 200 ms target is met by a 20 ms poll; the bound here only tells a
    // cancelled call from one that waited for its timeout.
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(returned_at - cancelled_at);
    EXPECT_LT(waited.count(), 1000);
    std::cout << "cancelled call returned after " << waited.count() << " ms\n";
}

TEST(WebRequest, FailuresGiveTheEmptyText) {
    // The server is destroyed at the block's end, so nothing from this test listens on that port
    // any more.
    int closed_port = 0;
    {
        RawHttpServer gone([](const RecordedRequest&) { return ok("x"); });
        closed_port = gone.port();
    }
    const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port) + "/";
    // A closed port, a user part, a port above 65535, the empty text and a missing host: each must
    // fail.
    for (const std::string& url :
         {closed, std::string("http://user@127.0.0.1/"), std::string("http://127.0.0.1:70000/"),
          std::string(""), std::string("http:///x")}) {
        // Starts as "stale" to show a failure clears it.
        std::string headers = "stale";
        EXPECT_EQ(request_body(url, "", std::nullopt, "", "", &headers, quick_control()), "")
            << url;
        EXPECT_EQ(headers, "") << url;
        // The cause comes back with the failure.
        const Outcome<HttpReply> reply =
            web_request(url, "", std::nullopt, "", "", quick_control());
        ASSERT_FALSE(reply) << url;
        // Each of these counts as an exchange failure with a non-empty detail.
        EXPECT_EQ(reply.failure().kind, FailureKind::exchange) << url;
        EXPECT_FALSE(reply.failure().detail.empty()) << url;
    }
}

} // namespace
} // namespace kesvane
