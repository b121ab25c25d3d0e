// The phone tail: its form, the couriers that check it, and the service's
// refusal when it is missing or wrong.
#include "saved/follow/phone_tail.h"

#include "text/gbk_text.h"

#include <algorithm>

namespace kesvane {

bool valid_phone_tail(std::string_view tail) {
    return tail.size() == 4 &&
           std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool courier_checks_phone(std::string_view company_code) {
    const std::string code = ascii_lower(company_code);
    return code == "shunfeng" || code == "zhongtong";
}

bool reply_wants_phone(const PollReply& reply) {
    if (reply.outcome != PollOutcome::failure) {
        return false;
    }
    if (reply.return_code == "408") {
        return true;
    }
    // kuaidi100 passes the courier's refusal on as "快递公司参数异常：验证码错误".
    for (const char* words : {"验证码错误", "手机号", "电话号码"}) {
        if (reply.message.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace kesvane
