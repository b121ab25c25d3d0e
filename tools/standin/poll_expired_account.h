// A second account of kuaidi100's signed query API whose key has expired:
// every correctly signed query of it is refused with 601, as the service
// refuses an account without time or balance left.
#pragma once

#include "tools/standin/poll_api.h"

#include <optional>

namespace kesvane::standin {

inline constexpr const char* kPollExpiredCustomer = "0E1D2C3B4A5968778695A4B3C2D1E0F1";
inline constexpr const char* kPollExpiredKey = "kesvaneExpiredKey";

// The 601 failure for a form of the expired account with a right
// signature; nothing for any other form (poll_reply answers those).
std::optional<Reply> expired_account_reply(const PollForm& form);

} // namespace kesvane::standin
