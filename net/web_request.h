// One complete HTTP exchange on libcurl, returning the reply or why none
// came.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "text/outcome.h"

namespace kesvane {

// Limits and cancellation of one exchange. The defaults are the program's;
// tests shorten the timeouts.
struct RequestControl {
    // Set from another thread to abandon the exchange; polled while it runs.
    const std::atomic<bool>* cancel = nullptr;
    std::chrono::milliseconds connect_timeout{18000};
    // Longest time without any progress while sending or receiving.
    std::chrono::milliseconds stall_timeout{18000};
    // The whole exchange, redirects included, ends here however slowly the
    // server keeps trickling bytes; it ends with what has arrived.
    std::chrono::milliseconds deadline{60000};
    // A larger reply body is cut here. A tracking reply is a few kilobytes;
    // anything near this is a server keeping the pane busy.
    std::size_t max_body_bytes = 4u * 1024u * 1024u;
};

enum class ExchangeOutcome {
    complete,     // the final reply arrived in full
    cut_at_bound, // the body ran past max_body_bytes and was cut there
    failed,       // nothing or only part of the reply arrived
    cancelled,    // RequestControl::cancel was set
};

struct HttpReply {
    ExchangeOutcome outcome = ExchangeOutcome::failed;
    // Bytes of the final reply's body that arrived, at most max_body_bytes.
    std::string body;
    // The final reply's status line and header lines, each ending in CR LF,
    // and the empty line that closes them (when it arrived).
    std::string headers;
    // Why the exchange did not complete: libcurl's code and message, or the
    // limit that ended it. Only for failed and cut_at_bound.
    Failure failure{FailureKind::exchange, {}, 0};
};

// Detail of the failure an exchange ended by RequestControl::cancel gives.
inline constexpr const char* kCancelledDetail = "cancelled";
bool is_cancelled(const Failure& failure);

// The body of a reply, or the empty text for a failure.
std::string body_of(const Outcome<HttpReply>& reply);

// url: "http://host[:port][/path]" or the same without the scheme.
// method: "POST" in any letter case is POST (sent with the caller's letters),
// anything else is GET. proxy: an HTTP proxy "host:port". headers: extra
// lines, each ending in CR LF. body: sent with POST only.
// The reply's body ends at its first zero byte; its headers are the raw
// header block of the final reply, CR LF line ends. A reply that stopped
// coming halfway (a stall, the deadline) is a reply with what had arrived,
// its outcome `failed` and its failure saying why. A failure: nothing of the
// reply arrived (libcurl's code and message, or no host and port in the
// address), or control.cancel ended the exchange (kCancelledDetail).
Outcome<HttpReply> web_request(const std::string& url, const std::string& method = {},
                               const std::optional<std::string>& proxy = std::nullopt,
                               const std::string& headers = {}, const std::string& body = {},
                               const RequestControl& control = {});

// The URL division used by web_request.
std::string split_host(const std::string& url);
int split_port(const std::string& url);
std::string split_path(const std::string& url);

} // namespace kesvane
