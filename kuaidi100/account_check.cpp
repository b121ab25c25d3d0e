// The verdict comes from the returnCode alone: the messages are the
// service's and change with its wording.
#include "kuaidi100/account_check.h"

#include "kuaidi100/account_asks.h"
#include "kuaidi100/poll_reply.h"
#include "net/http_exchange.h"
#include "net/request_text.h"
#include "net/secret_address.h"
#include "text/gbk_codec.h"

namespace kesvane {

namespace {

constexpr const char* user_agent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

} // namespace

AccountCheck account_verdict_of(const PollReply& reply) {
    const std::string said = "returnCode " + (reply.return_code.empty() ? "-" : reply.return_code) +
                             ": " + reply.message;
    switch (reply.outcome) {
    case PollOutcome::no_reply:
        return {AccountVerdict::unreachable, "no reply"};
    case PollOutcome::unrecognised:
        return {AccountVerdict::unreachable, "reply is not the service's JSON"};
    case PollOutcome::history:
        return {AccountVerdict::fine, "history"};
    case PollOutcome::failure:
        break;
    }
    if (reply.return_code == "500" || reply.return_code == "400") {
        return {AccountVerdict::fine, said};
    }
    if (reply.return_code == "503") {
        return {AccountVerdict::signature_refused, said};
    }
    if (reply.return_code == "601") {
        return {AccountVerdict::expired_or_not_opened, said};
    }
    return {AccountVerdict::undetermined, said};
}

AccountCheck check_poll_account(const PollService& service, const RequestControl& control) {
    const PollAccount& account = service.account;
    if (account.customer.empty() || account.key.empty()) {
        return {AccountVerdict::key_missing,
                account.customer.empty() ? "customer empty" : "key empty"};
    }
    HttpRequest request;
    request.url = escape_for_request_line(poll_query_address(service));
    request.method = "POST";
    request.body = poll_form_body(kAccountProbeCompany, kAccountProbeNumber, account);
    request.user_agent = user_agent;
    request.header_lines = {
        {"Accept: application/json", false},
        {"Content-Type: application/x-www-form-urlencoded", true},
        {"Content-Length: " + std::to_string(request.body.size()), true},
    };
    request.carries_secret = true;
    // A check refused for its address never reaches the service.
    if (secret_may_travel_to(request.url)) {
        count_account_ask(kAccountProbeCompany, kAccountProbeNumber);
    }
    const HttpReply reply = perform_exchange(request, control);
    switch (reply.outcome) {
    case ExchangeOutcome::cancelled:
        return {AccountVerdict::unreachable, "cancelled"};
    case ExchangeOutcome::failed:
        if (is_secret_refusal(reply.failure)) {
            return {AccountVerdict::address_not_private, reply.failure.detail};
        }
        return {AccountVerdict::unreachable, "no reply"};
    case ExchangeOutcome::complete:
    case ExchangeOutcome::cut_at_bound:
        break;
    }
    return account_verdict_of(parse_poll_reply(reply.body));
}

std::string account_verdict_words(AccountVerdict verdict) {
    switch (verdict) {
    case AccountVerdict::fine:
        return gbk("账号可用。");
    case AccountVerdict::key_missing:
        return gbk("请填写快递100企业账号的 customer 和授权 key。");
    case AccountVerdict::expired_or_not_opened:
        return gbk("授权 key 已过期，或账号未开通查询服务、余额不足。");
    case AccountVerdict::signature_refused:
        return gbk("签名验证失败：customer 与授权 key 不匹配，请核对。");
    case AccountVerdict::unreachable:
        return gbk("无法连接快递100查询服务，请检查网络和服务地址。");
    case AccountVerdict::undetermined:
        return gbk("快递100查询服务暂时无法核对账号，请稍后再试。");
    case AccountVerdict::address_not_private:
        return gbk("快递100查询服务的地址不是 https 地址，为保护授权码，没有发出验证。");
    }
    return {};
}

} // namespace kesvane
