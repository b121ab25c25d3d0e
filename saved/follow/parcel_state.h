// Where a saved parcel stands, as kuaidi100's signed query API tells it: the
// service's states, the two the program adds (never asked, the last ask
// failed), their words and which changes deserve a notice.
#pragma once

#include "kuaidi100/poll_reply.h"

#include <optional>
#include <string>
#include <string_view>

namespace kesvane {

enum class ParcelStage {
    not_queried,  // 未查询: no answer yet
    query_failed, // 查询失败: the last ask got no history (see ParcelState::failure)
    unknown,      // 状态未知: a history whose state the program does not know
    in_transit,   // 0 在途
    collected,    // 1 揽收
    trouble,      // 2 疑难
    signed_for,   // 3 签收
    refused_back, // 4 退签
    delivering,   // 5 派件
    returning,    // 6 退回
    transferred,  // 7 转投
    customs,      // 8 清关
    rejected,     // 14 拒签
};

// The stage of a state as the service writes it: "0" to "8" and "14" are its
// main states. With its detailed states on, the service writes a main state
// followed by two digits ("301" is 签收 by the addressee, "501" 派件 to a
// locker) and "1001" to "1003" for kinds of 在途; its older customs states
// "10" to "13" are 清关. Anything else (empty, "9", "701x", "-1", "3.0",
// blanks) is `unknown`.
ParcelStage stage_of_service_state(std::string_view state);

// The stage's words, GBK: 在途, 揽收, ..., 未查询, 查询失败, 状态未知.
std::string stage_words(ParcelStage stage);

// Whether a change of the known stage from `before` to `after` is one to
// tell the user of: to 派件, 签收, 疑难, 退签, 退回 or 拒签. The first answer
// for a number (from not_queried) never is: the list shows it already, and
// a first refresh of many numbers would bring a flood of notices.
bool deserves_notice(ParcelStage before, ParcelStage after);

struct ParcelState {
    ParcelStage stage = ParcelStage::not_queried;
    // The state as the reply gave it (UTF-8), kept for an unknown one.
    std::string service_state;
    // The newest event of the history, UTF-8 as the reply gave it; empty
    // when the reply had none.
    std::string latest_time;
    std::string latest_text;
    // For query_failed: why, in UTF-8 (the service's message and code, or
    // the program's words when nothing or no JSON came back).
    std::string failure;
    // The service wants the sender's or receiver's phone, or refused the one
    // given (see phone_tail.h).
    bool phone_refused = false;
};

// The state a reply tells. Never fails: missing or odd fields give empty
// texts and an unknown stage.
ParcelState parcel_state_of(const PollReply& reply);

} // namespace kesvane
