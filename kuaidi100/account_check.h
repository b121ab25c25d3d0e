// Checking a kuaidi100 enterprise account (customer and key) before it is
// used: one signed query to the service, read for what it says about the
// account rather than about a parcel.
#pragma once

#include "kuaidi100/poll_reply.h"
#include "kuaidi100/poll_request.h"
#include "net/web_request.h"

#include <string>

namespace kesvane {

enum class AccountVerdict {
    fine,                  // the service accepted the signature
    key_missing,           // customer or key is empty; nothing was sent
    expired_or_not_opened, // 601: the key has expired, or no balance or service is left
    signature_refused,     // 503: customer and key do not belong together
    unreachable,           // no reply, or a reply that is not the service's JSON
    undetermined,          // the service answered, but says nothing about the account (busy)
    address_not_private,   // the service's address is plain http to another machine; nothing sent
};

struct AccountCheck {
    AccountVerdict verdict = AccountVerdict::unreachable;
    // For the log: the service's returnCode and message, or what failed
    // ("cancelled" when control.cancel ended the exchange). Never holds the
    // key.
    std::string detail;
};

// The courier and number the check asks about: a number of 中通's shape that
// no parcel has. The service checks the signature before it looks for the
// parcel and then finds none (500): the check never fetches a history.
// Whether the service charges such an ask is not known, so it is counted
// like any other (account_asks.h).
inline constexpr const char* kAccountProbeCompany = "zhongtong";
inline constexpr const char* kAccountProbeNumber = "000000000000";

// Posts the signed query for the probe to `service`. A 500
// (nothing found), 400 (probe refused as data) or a history all mean the
// signature passed: `fine`.
AccountCheck check_poll_account(const PollService& service, const RequestControl& control = {});

// The verdict a reply of the service gives: a history, 500 and 400 are
// `fine`, 503 `signature_refused`, 601 `expired_or_not_opened`, other codes
// `undetermined`, no reply or an unrecognised one `unreachable`.
AccountCheck account_verdict_of(const PollReply& reply);

// What the window says for a verdict, GBK.
std::string account_verdict_words(AccountVerdict verdict);

} // namespace kesvane
