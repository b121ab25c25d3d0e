// The API road's exchange for users with a kuaidi100 enterprise account: the
// signed form post to the configured account and the page body made from
// the reply. The road calls it in place of its plain request and treats the
// page the same way (utf8_to_local, then its footer).
#pragma once

#include "kuaidi100/poll_reply.h"
#include "kuaidi100/poll_request.h"
#include "net/web_request.h"

#include <string>

namespace kesvane {

// Posts the signed query for `company_code` and `number` (GBK, as queried)
// to `service`, signed with its account: the reply as it came, or why none
// came (kCancelledDetail when `control.cancel` ended the exchange).
Outcome<HttpReply> poll_query(const PollService& service, const std::string& company_code,
                              const std::string& number, const RequestControl& control = {});

// The report page body in UTF-8 for what poll_query gave: the history or
// the service's refusal; for no reply, or a reply that is not the service's
// JSON, a body saying so. The empty text for a cancelled exchange.
std::string poll_query_page(const std::string& company_code, const std::string& number,
                            const Outcome<HttpReply>& reply);

// One signed query as the saved list's follow-up makes it: the reply as
// parsed and its body as it came (UTF-8), so that the history can be shown
// again later without asking.
struct PollAnswer {
    PollReply reply;        // outcome no_reply when nothing came back
    std::string body;       // empty when nothing came back
    bool cancelled = false; // control.cancel ended the exchange; nothing else is set
    Failure failure{FailureKind::exchange, {}, 0}; // why nothing came back, when nothing did
};

// The answer that an exchange's `reply` makes.
PollAnswer read_poll_answer(HttpReply reply);

// Posts the signed query for `company_code` and `gbk_number` to `service`,
// `phone` (four digits or empty) going into the param.
PollAnswer poll_ask(const PollService& service, const std::string& company_code,
                    const std::string& gbk_number, const std::string& phone,
                    const RequestControl& control = {});

} // namespace kesvane
