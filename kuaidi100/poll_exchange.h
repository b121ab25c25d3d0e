// The API road's exchange for users with a kuaidi100 enterprise account: the
// signed form post to the configured account and the page body made from
// the reply. The road calls it in place of its plain request and treats the
// result the same way (utf8_to_local, then its footer).
#pragma once

#include "kuaidi100/poll_reply.h"
#include "kuaidi100/poll_request.h"
#include "net/web_request.h"

#include <string>

namespace kesvane {

// Posts the signed query for `company_code` and `number` (GBK, as queried)
// to `service`, signed with its account, and returns the report page body
// in UTF-8.
// Unreachable hosts and replies that are not the service's JSON give a page
// body saying so; the empty text only when `control.cancel` ended the
// exchange.
// `failure` receives why the exchange failed, when it did.
std::string poll_query(const PollService& service, const std::string& company_code,
                       const std::string& number, const RequestControl& control = {},
                       Failure* failure = nullptr);

// One signed query as the saved list's follow-up makes it: the reply as
// parsed and its body as it came (UTF-8), so that the history can be shown
// again later without asking.
struct PollAnswer {
    PollReply reply;        // outcome no_reply when nothing came back
    std::string body;       // empty when nothing came back
    bool cancelled = false; // control.cancel ended the exchange; nothing else is set
    Failure failure{FailureKind::exchange, {}, 0}; // why nothing came back, when nothing did
};

// Posts the signed query for `company_code` and `gbk_number` to `service`,
// `phone` (four digits or empty) going into the param.
PollAnswer poll_ask(const PollService& service, const std::string& company_code,
                    const std::string& gbk_number, const std::string& phone,
                    const RequestControl& control = {});

} // namespace kesvane
