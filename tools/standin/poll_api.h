// kuaidi100's signed query API for enterprise accounts, "POST /poll/query.do"
// with the form fields customer, sign and param, answering JSON. One test
// account is known; its signature is checked the way the service checks it.
#pragma once

#include "tools/standin/reply.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace kesvane::standin {

inline constexpr const char* kPollTestCustomer = "D7C5A3E1F9B8402C6E4A2B0D8F6C4A21";
inline constexpr const char* kPollTestKey = "kesvaneStandinKey";

// The numbers that answer only with the sender's or receiver's phone in the
// param (its last four digits, or a whole number ending in them), as 顺丰 and
// 中通 do: every 顺丰 ("shunfeng") number the stand-in knows, and this 中通
// parcel on its way.
inline constexpr const char* kPhoneSampleTail = "6789";
inline constexpr const char* kZtoPhoneSampleNumber = "ZTO2012031502";
inline constexpr const char* kSfPhoneSampleNumber = "SF2012031501";
// The service's answer when that phone is missing or does not match.
inline constexpr const char* kPhoneRefusedCode = "408";
inline constexpr const char* kPhoneRefusedMessage = "快递公司参数异常：验证码错误";

struct PollForm {
    std::string customer;
    std::string sign;
    std::string param; // JSON text, already form-decoded
};

// MD5 of param + key + customer, 32 upper-case hex digits.
std::string poll_signature(std::string_view param, std::string_view key, std::string_view customer);

// The "num" of a param text; empty when the text is not such a JSON object.
std::string poll_param_number(std::string_view param);

// How many times each "STEP..." number has been answered, so that the next
// answer moves its parcel on: 在途, then 派件, then 签收 from then on.
class PollSteps {
public:
    // The count before this answer (0 at the first), counted up.
    int next(const std::string& number);

private:
    std::mutex mutex_;
    std::map<std::string, int> counts_;
};

// The service's answer to a form (any waiting is the caller's business).
// Without `steps` every "STEP..." number answers its first state.
Reply poll_reply(const PollForm& form, PollSteps* steps = nullptr);

} // namespace kesvane::standin
