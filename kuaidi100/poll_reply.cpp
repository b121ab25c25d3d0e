#include "kuaidi100/poll_reply.h"

#include <nlohmann/json.hpp>

#include <array>

namespace kesvane {

namespace {

using nlohmann::json;

// A scalar as text. Arrays and objects give nothing: the service never sends
// them in these places, and printing one would recurse as deep as a hostile
// reply nests.
std::string scalar_text(const json& value) {
    switch (value.type()) {
    case json::value_t::string:
        return value.get<std::string>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
    case json::value_t::boolean:
        return value.dump();
    default:
        return {};
    }
}

std::string member_text(const json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? std::string() : scalar_text(*it);
}

std::vector<PollEntry> entries_of(const json& reply) {
    std::vector<PollEntry> entries;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_array()) {
        return entries;
    }
    for (const json& item : *data) {
        if (item.is_object()) {
            entries.push_back({member_text(item, "time"), member_text(item, "context")});
        }
    }
    return entries;
}

} // namespace

PollReply parse_poll_reply(std::string_view body) {
    PollReply reply;
    reply.outcome = PollOutcome::unrecognised;
    const json parsed = json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return reply;
    }
    reply.message = member_text(parsed, "message");
    reply.return_code = member_text(parsed, "returnCode");
    const auto result = parsed.find("result");
    const bool refused = result != parsed.end() && result->is_boolean() && !result->get<bool>();
    if (!refused && reply.message == "ok") {
        reply.outcome = PollOutcome::history;
        reply.state = member_text(parsed, "state");
        reply.entries = entries_of(parsed);
    } else if (refused || !reply.return_code.empty() || !reply.message.empty()) {
        reply.outcome = PollOutcome::failure;
    }
    return reply;
}

std::string poll_state_words(std::string_view state) {
    static constexpr std::array<const char*, 7> words = {"在途", "揽收", "疑难", "签收",
                                                         "退签", "派件", "退回"};
    if (state.size() == 1 && state[0] >= '0' && state[0] <= '6') {
        return words[static_cast<size_t>(state[0] - '0')];
    }
    return std::string(state);
}

} // namespace kesvane
