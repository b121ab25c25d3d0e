// One HTTP exchange on libcurl with the request line and header lines under
// the caller's control, redirects followed hop by hop, cancellation, a stall
// timeout and a bound on the reply body. The routines of web_request.h and
// form_post.h are built on it. The exchange itself lives in
// libkesvane-exchange.so (see exchange_entry.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/web_request.h"
#include "text/outcome.h"

namespace kesvane {

struct HeaderLine {
    // "Name: value" as sent, or "Name:" to keep libcurl from sending a line
    // of that name of its own accord.
    std::string text;
    // Sent only while the request carries a body (dropped when a redirect
    // turns a POST into a GET).
    bool with_body_only = false;
};

struct HttpRequest {
    // Absolute "http://" or "https://" address whose bytes may all stand in a
    // request line.
    std::string url;
    // Sent on the request line as written; anything that is not POST in some
    // letter case is a GET.
    std::string method = "GET";
    std::vector<HeaderLine> header_lines;
    std::string body;
    // An HTTP proxy "host:port"; absent: a direct connection whatever the
    // environment says.
    std::optional<std::string> proxy;
    // Empty: no User-Agent line.
    std::string user_agent;
    // The address or the body holds a key or a signature: the exchange is
    // refused (failed, secret_refusal) where secret_may_travel_to forbids
    // the address, at the start or at a redirect.
    bool carries_secret = false;
};

// A reply with the outcome `failed` when the exchange library cannot be
// loaded.
HttpReply perform_exchange(const HttpRequest& request, const RequestControl& control);

// Percent-encodes every byte but ASCII letters, digits and "-._~", as form
// values are sent; empty when the exchange library cannot be loaded.
std::string escape_form_value(std::string_view text);

// True when `method` selects a POST (any letter case).
bool is_post_method(const std::string& method);

} // namespace kesvane
