// The last four digits of the sender's or receiver's phone, which kuaidi100
// passes on to the couriers that check them (顺丰, 中通) before they answer.
#pragma once

#include "kuaidi100/poll_reply.h"

#include <string_view>

namespace kesvane {

// Exactly four ASCII digits.
bool valid_phone_tail(std::string_view tail);

// Whether the courier of this kuaidi100 code checks the phone (letter case
// ignored): "shunfeng" and "zhongtong".
bool courier_checks_phone(std::string_view company_code);

// Whether a reply refuses the query for want of the right phone: the
// service's code 408, or a message that says the verification code (its
// word for the phone digits) is wrong or the phone is missing.
bool reply_wants_phone(const PollReply& reply);

} // namespace kesvane
