// Stages of a parcel from the service's state texts, and their words.
#include "saved/follow/parcel_state.h"

#include "text/gbk_codec.h"
#include "saved/follow/phone_tail.h"

#include <algorithm>

namespace kesvane {

namespace {

bool all_digits(std::string_view text) {
    // Empty text fails here, so "" gives unknown.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 9 has no case and falls to unknown; 8 and the older 10 to 13 all map to customs.
ParcelStage main_stage(int state) {
    switch (state) {
    case 0:
        return ParcelStage::in_transit;
    case 1:
        return ParcelStage::collected;
    case 2:
        return ParcelStage::trouble;
    case 3:
        return ParcelStage::signed_for;
    case 4:
        return ParcelStage::refused_back;
    case 5:
        return ParcelStage::delivering;
    case 6:
        return ParcelStage::returning;
    case 7:
        return ParcelStage::transferred;
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
        return ParcelStage::customs;
    case 14:
        return ParcelStage::rejected;
    default:
        return ParcelStage::unknown;
    }
}

std::string failure_of(const PollReply& reply) {
    switch (reply.outcome) {
    // Example: an empty message with return code "408" gives "快递100查询服务拒绝了查询（返回码 408）".
    case PollOutcome::failure: {
        std::string text = reply.message.empty() ? "快递100查询服务拒绝了查询" : reply.message;
        if (!reply.return_code.empty()) {
            text += "（返回码 " + reply.return_code + "）";
        }
        return text;
    }
    case PollOutcome::unrecognised:
        return "快递100查询服务的回复无法识别";
    case PollOutcome::no_reply:
    // parcel_state_of never calls this for a history, and no_reply shares the connection text
    // below with any outcome that no case names.
    case PollOutcome::history:
        break;
    }
    return "无法连接快递100查询服务";
}

} // namespace

ParcelStage stage_of_service_state(std::string_view state) {
    // Leading zeros, non-digits and more than four digits are turned away first. That leaves
    // std::stoi at most two plain digits, e.g. "14" → rejected, while "014" → unknown.
    if (!all_digits(state) || state.size() > 4 || (state.size() > 1 && state[0] == '0')) {
        return ParcelStage::unknown;
    }
    if (state.size() <= 2) {
        return main_stage(std::stoi(std::string(state)));
    }
    if (state.size() == 3) {
        // A main state of one digit followed by the detail's two.
        return state[0] <= '8' ? main_stage(state[0] - '0') : ParcelStage::unknown;
    }
    // Of the four-digit states only these three are known; "7012" is unknown.
    if (state == "1001" || state == "1002" || state == "1003") {
        return ParcelStage::in_transit;
    }
    return ParcelStage::unknown;
}

std::string stage_words(ParcelStage stage) {
    // This default stays for unknown and for any value no case names.
    const char* words = "状态未知";
    switch (stage) {
    case ParcelStage::not_queried:
        words = "未查询";
        break;
    case ParcelStage::query_failed:
        words = "查询失败";
        break;
    case ParcelStage::unknown:
        break;
    case ParcelStage::in_transit:
        words = "在途";
        break;
    case ParcelStage::collected:
        words = "揽收";
        break;
    case ParcelStage::trouble:
        words = "疑难";
        break;
    case ParcelStage::signed_for:
        words = "签收";
        break;
    case ParcelStage::refused_back:
        words = "退签";
        break;
    case ParcelStage::delivering:
        words = "派件";
        break;
    case ParcelStage::returning:
        words = "退回";
        break;
    case ParcelStage::transferred:
        words = "转投";
        break;
    case ParcelStage::customs:
        words = "清关";
        break;
    case ParcelStage::rejected:
        words = "拒签";
        break;
    }
    return gbk(words);
}

bool deserves_notice(ParcelStage before, ParcelStage after) {
    // in_transit → delivering gives a notice; delivering → in_transit does not, since in_transit
    // is not in the list below.
    if (before == after || before == ParcelStage::not_queried) {
        return false;
    }
    switch (after) {
    case ParcelStage::delivering:
    case ParcelStage::signed_for:
    case ParcelStage::trouble:
    case ParcelStage::refused_back:
    case ParcelStage::returning:
    case ParcelStage::rejected:
        return true;
    default:
        return false;
    }
}

ParcelState parcel_state_of(const PollReply& reply) {
    ParcelState state;
    // Every outcome but a history becomes query_failed, carrying the failure text and whether the
    // phone was refused.
    if (reply.outcome != PollOutcome::history) {
        state.stage = ParcelStage::query_failed;
        state.failure = failure_of(reply);
        state.phone_refused = reply_wants_phone(reply);
        return state;
    }
    state.service_state = reply.state;
    state.stage = stage_of_service_state(reply.state);
    if (!reply.entries.empty()) {
        // The first history entry is taken as the newest event.
        state.latest_time = reply.entries.front().time;
        state.latest_text = reply.entries.front().context;
    }
    return state;
}

} // namespace kesvane
