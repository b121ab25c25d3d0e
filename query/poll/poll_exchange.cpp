#include "poll_exchange.h"

#include "catalogue.h"
#include "http_exchange.h"
#include "poll_page.h"
#include "poll_request.h"
#include "request_text.h"

namespace kesvane {

namespace {

constexpr const char* user_agent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

std::string_view courier_name(const std::string& company_code) {
    for (const CourierEntry& entry : courier_catalogue()) {
        if (entry.road == Road::Api && entry.company_code == company_code) {
            return entry.name;
        }
    }
    return company_code;
}

} // namespace

std::string poll_query(const std::string& company_code, const std::string& number,
                       const RequestControl& control, Failure* failure) {
    HttpRequest request;
    request.url = escape_for_request_line(poll_query_address());
    request.method = "POST";
    request.body = poll_form_body(company_code, number, configured_poll_account());
    request.user_agent = user_agent;
    request.header_lines = {
        {"Accept: application/json", false},
        {"Content-Type: application/x-www-form-urlencoded", true},
        {"Content-Length: " + std::to_string(request.body.size()), true},
    };
    const HttpReply reply = perform_exchange(request, control);
    PollReply parsed;
    switch (reply.outcome) {
    case ExchangeOutcome::cancelled:
        return {};
    case ExchangeOutcome::failed:
        parsed.outcome = PollOutcome::no_reply;
        if (failure != nullptr) {
            *failure = reply.failure;
        }
        break;
    case ExchangeOutcome::complete:
    case ExchangeOutcome::cut_at_bound:
        // A reply cut at the bound is no longer JSON and reads as unrecognised.
        parsed = parse_poll_reply(reply.body);
        break;
    }
    return poll_page_body(courier_name(company_code), number, parsed);
}

} // namespace kesvane
