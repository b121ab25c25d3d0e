// The API road's exchange for users with a kuaidi100 enterprise account: the
// signed form post to the configured account and the page body made from
// the reply. The road calls it in place of its plain request and treats the
// result the same way (utf8_to_local, then its footer).
#pragma once

#include "web_request.h"

#include <string>

namespace kesvane {

// Posts the signed query for `company_code` and `number` (GBK, as queried)
// with the configured account and returns the report page body in UTF-8.
// Unreachable hosts and replies that are not the service's JSON give a page
// body saying so; the empty text only when `control.cancel` ended the
// exchange.
// `failure` receives why the exchange failed, when it did.
std::string poll_query(const std::string& company_code, const std::string& number,
                       const RequestControl& control = {}, Failure* failure = nullptr);

} // namespace kesvane
