// Kept apart from poll_reply so the test account's answers stay as they are.
#include "tools/standin/poll_expired_account.h"

#include <nlohmann/json.hpp>

namespace kesvane::standin {

std::optional<Reply> expired_account_reply(const PollForm& form) {
    if (form.customer != kPollExpiredCustomer || form.param.empty() ||
        form.sign != poll_signature(form.param, kPollExpiredKey, form.customer)) {
        return std::nullopt;
    }
    const nlohmann::json body = {
        {"result", false}, {"returnCode", "601"}, {"message", "POLL:KEY已过期或账户余额不足"}};
    return Reply{200, "application/json;charset=UTF-8", body.dump(), {}};
}

} // namespace kesvane::standin
