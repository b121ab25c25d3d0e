/*
 * Builds a form POST or a plain GET as an HttpRequest, hands it to perform_exchange and passes the
 * reply through whole_reply. The caller gets either a reply that came complete or cut at the
 * bound, or a Failure. The address, referer and body are first cut at their first zero byte.
 */
#include "net/form_post.h"

#include "text/gbk_text.h"
#include "net/http_exchange.h"
#include "net/request_text.h"

namespace kesvane {

namespace {

Outcome<HttpReply> whole_reply(HttpReply reply) {
    switch (reply.outcome) {
    case ExchangeOutcome::complete:
    case ExchangeOutcome::cut_at_bound:
        return reply;
    case ExchangeOutcome::cancelled:
        return Failure{FailureKind::exchange, kCancelledDetail, 0};
    case ExchangeOutcome::failed:
        break;
    }
    return std::move(reply.failure);
}

} // namespace

Outcome<HttpReply> post_form(const std::string& url, const std::string& referer,
                             const std::string& body, const RequestControl& control) {
    HttpRequest request;
    request.url = escape_for_request_line(until_first_zero(url));
    request.method = "POST";
    request.body = std::string(until_first_zero(body));
    // Content-Type and Content-Length are marked with_body_only, so they are dropped when a
    // redirect turns the POST into a GET; the Referer line stays.
    request.header_lines = {
        {"Content-Type: application/x-www-form-urlencoded", true},
        {header_line("Referer", escape_for_header_value(until_first_zero(referer))), false},
        {"Content-Length: " + std::to_string(request.body.size()), true},
    };
    Outcome<HttpReply> reply = whole_reply(perform_exchange(request, control));
    if (reply) {
        reply.value().body = std::string(until_first_zero(reply.value().body));
    }
    return reply;
}

Outcome<HttpReply> download_bytes(const std::string& url, const RequestControl& control) {
    HttpRequest request;
    request.url = escape_for_request_line(until_first_zero(url));
    return whole_reply(perform_exchange(request, control));
}

} // namespace kesvane
