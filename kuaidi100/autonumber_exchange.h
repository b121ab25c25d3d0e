// Asking kuaidi100's number recognition which couriers a number may belong
// to. The service is kuaidi100's (kuaidi100_autonumber_url) and wants the
// key of a kuaidi100 account.
#pragma once

#include "kuaidi100/autonumber_reply.h"
#include "net/web_request.h"
#include "text/outcome.h"

#include <string>
#include <string_view>
#include <vector>

namespace kesvane {

// `service_url` (kuaidi100_autonumber_url) +
// "/autonumber/auto?num=<number>&key=<key>", both values as UTF-8,
// percent-encoded like web_query_address's number.
std::string autonumber_address(std::string_view service_url, std::string_view gbk_number,
                               std::string_view key);

// One GET of autonumber_address, then read_autonumber_reply. The reply body
// is bounded by kMaxAutonumberReplyBytes (or control.max_body_bytes when
// smaller). Failures, besides the reader's `refused` and `parse`:
// `exchange` for no reply (detail "no reply"), a reply cut at the bound, a
// status other than 2xx whose body is no error object of the service (code
// the status), and an exchange ended by control.cancel (detail
// kCancelledDetail); secret_refusal's failure, nothing sent, when the
// address is neither https nor this machine. An empty key is sent as it is:
// the service answers 701.
Outcome<std::vector<AutonumberCandidate>> ask_autonumber(std::string_view service_url,
                                                         std::string_view gbk_number,
                                                         std::string_view key,
                                                         const RequestControl& control = {});

} // namespace kesvane
