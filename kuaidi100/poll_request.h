// What the program sends to kuaidi100's signed query API: the address, the
// JSON parameter naming courier and number, its MD5 signature and the form
// body that carries them.
#pragma once

#include "config/settings.h"

#include <string>
#include <string_view>

namespace kesvane {

// Where the signed queries go and whose account signs them.
struct PollService {
    std::string url; // kuaidi100_poll_url
    PollAccount account;
};

// The service of `settings`.
PollService poll_service(const Settings& settings);

// The service's url followed by "/poll/query.do".
std::string poll_query_address(const PollService& service);

// {"com":"<company_code in lower case>","num":"<number>"} in UTF-8, with
// ,"phone":"<phone>" after the number when `phone` is not empty (the
// couriers that check the sender's or receiver's phone want its last four
// digits there); without a phone the text is exactly the two-member one.
// `gbk_number` is the number as the program holds it (GBK); bytes that are
// no GBK character become U+FFFD, so the text is always valid UTF-8.
std::string poll_param(std::string_view company_code, std::string_view gbk_number,
                       std::string_view phone = {});

// MD5 of param + key + customer as 32 upper-case hex digits; empty only when
// the digest cannot be computed at all.
std::string poll_sign(std::string_view param, std::string_view key, std::string_view customer);

// "customer=...&sign=...&param=..." with every value percent-encoded (all
// bytes but ASCII letters, digits and "-._~").
// `phone` goes into the param as above.
std::string poll_form_body(std::string_view company_code, std::string_view gbk_number,
                           const PollAccount& account, std::string_view phone = {});

} // namespace kesvane
