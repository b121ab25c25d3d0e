#include "kuaidi100/poll_exchange.h"

#include "kuaidi100/account_asks.h"

#include "couriers/catalogue.h"
#include "kuaidi100/poll_page.h"
#include "kuaidi100/poll_request.h"
#include "net/http_exchange.h"
#include "net/request_text.h"
#include "net/secret_address.h"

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

namespace {

HttpReply signed_query(const PollService& service, const std::string& company_code,
                       const std::string& gbk_number, const std::string& phone,
                       const RequestControl& control) {
    HttpRequest request;
    request.url = escape_for_request_line(poll_query_address(service));
    request.method = "POST";
    request.body = poll_form_body(company_code, gbk_number, service.account, phone);
    request.user_agent = user_agent;
    request.header_lines = {
        {"Accept: application/json", false},
        {"Content-Type: application/x-www-form-urlencoded", true},
        {"Content-Length: " + std::to_string(request.body.size()), true},
    };
    request.carries_secret = true;
    return perform_exchange(request, control);
}

} // namespace

PollAnswer poll_ask(const PollService& service, const std::string& company_code,
                    const std::string& gbk_number, const std::string& phone,
                    const RequestControl& control) {
    return read_poll_answer(signed_query(service, company_code, gbk_number, phone, control));
}

PollAnswer read_poll_answer(HttpReply reply) {
    PollAnswer answer;
    switch (reply.outcome) {
    case ExchangeOutcome::cancelled:
        answer.cancelled = true;
        break;
    case ExchangeOutcome::failed:
        answer.reply.outcome = PollOutcome::no_reply;
        answer.failure = reply.failure;
        break;
    case ExchangeOutcome::complete:
    case ExchangeOutcome::cut_at_bound:
        // A reply cut at the bound is no longer JSON and reads as unrecognised.
        answer.reply = parse_poll_reply(reply.body);
        answer.body = std::move(reply.body);
        break;
    }
    return answer;
}

Outcome<HttpReply> poll_query(const PollService& service, const std::string& company_code,
                              const std::string& number, const RequestControl& control) {
    count_account_ask(company_code, number);
    // Without a phone the form is byte for byte the one the road always sent.
    HttpReply reply = signed_query(service, company_code, number, {}, control);
    switch (reply.outcome) {
    case ExchangeOutcome::cancelled:
        return Failure{FailureKind::exchange, kCancelledDetail, 0};
    case ExchangeOutcome::failed:
        return std::move(reply.failure);
    case ExchangeOutcome::complete:
    case ExchangeOutcome::cut_at_bound:
        break;
    }
    return reply;
}

std::string poll_query_page(const std::string& company_code, const std::string& number,
                            const Outcome<HttpReply>& reply) {
    if (!reply && is_cancelled(reply.failure())) {
        return {};
    }
    if (!reply && is_secret_refusal(reply.failure())) {
        return poll_page_address_not_private(courier_name(company_code), number);
    }
    PollReply read;
    if (reply) {
        read = parse_poll_reply(reply.value().body);
    } else {
        read.outcome = PollOutcome::no_reply;
    }
    return poll_page_body(courier_name(company_code), number, read);
}

} // namespace kesvane
