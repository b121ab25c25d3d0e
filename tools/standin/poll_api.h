// kuaidi100's signed query API for enterprise accounts, "POST /poll/query.do"
// with the form fields customer, sign and param, answering JSON. One test
// account is known; its signature is checked the way the service checks it.
#pragma once

#include "reply.h"

#include <string>
#include <string_view>

namespace kesvane::standin {

inline constexpr const char* kPollTestCustomer = "D7C5A3E1F9B8402C6E4A2B0D8F6C4A21";
inline constexpr const char* kPollTestKey = "kesvaneStandinKey";

struct PollForm {
    std::string customer;
    std::string sign;
    std::string param; // JSON text, already form-decoded
};

// MD5 of param + key + customer, 32 upper-case hex digits.
std::string poll_signature(std::string_view param, std::string_view key, std::string_view customer);

// The "num" of a param text; empty when the text is not such a JSON object.
std::string poll_param_number(std::string_view param);

// The service's answer to a form (any waiting is the caller's business).
Reply poll_reply(const PollForm& form);

} // namespace kesvane::standin
