// A plain GET on the exchange library, as the other roads send theirs; the
// key goes in the address because that is where the service reads it.
#include "kuaidi100/autonumber_exchange.h"

#include "kuaidi100/reply_status.h"
#include "kuaidi100/web_road.h"
#include "net/http_exchange.h"
#include "net/request_text.h"
#include "net/secret_address.h"
#include "text/gbk_codec.h"

#include <algorithm>

namespace kesvane {

namespace {

constexpr const char* user_agent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

Failure exchange_failure(std::string detail, int code = 0) {
    return Failure{FailureKind::exchange, std::move(detail), code};
}

} // namespace

std::string autonumber_address(std::string_view service_url, std::string_view gbk_number,
                               std::string_view key) {
    return std::string(service_url) +
           "/autonumber/auto?num=" + percent_encoded(gbk_to_utf8(gbk_number)) +
           "&key=" + percent_encoded(key);
}

Outcome<std::vector<AutonumberCandidate>> ask_autonumber(std::string_view service_url,
                                                         std::string_view gbk_number,
                                                         std::string_view key,
                                                         const RequestControl& control) {
    HttpRequest request;
    request.url = escape_for_request_line(autonumber_address(service_url, gbk_number, key));
    request.user_agent = user_agent;
    request.header_lines = {{"Accept: application/json", false}};
    request.carries_secret = true;
    RequestControl bounded = control;
    bounded.max_body_bytes = std::min(control.max_body_bytes, kMaxAutonumberReplyBytes);

    const HttpReply reply = perform_exchange(request, bounded);
    switch (reply.outcome) {
    case ExchangeOutcome::cancelled:
        return exchange_failure(kCancelledDetail);
    case ExchangeOutcome::failed:
        if (is_secret_refusal(reply.failure)) {
            return reply.failure;
        }
        return exchange_failure("no reply");
    case ExchangeOutcome::cut_at_bound:
        return exchange_failure("answer longer than " + std::to_string(bounded.max_body_bytes) +
                                " bytes");
    case ExchangeOutcome::complete:
        break;
    }
    auto read = read_autonumber_reply(reply.body);
    const int status = reply_status(reply.headers);
    const bool success_status = status >= 200 && status < 300;
    if (!success_status && !(!read.ok() && read.failure().kind == FailureKind::refused)) {
        return exchange_failure("status " + std::to_string(status), status);
    }
    return read;
}

} // namespace kesvane
