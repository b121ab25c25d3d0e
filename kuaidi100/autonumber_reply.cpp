// nlohmann's non-throwing parse: a malformed answer is a value like any
// other, never an exception crossing into the window layer.
#include "kuaidi100/autonumber_reply.h"

#include "kuaidi100/courier_codes.h"
#include "text/gbk_codec.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace kesvane {

namespace {

using nlohmann::json;

// A scalar as text; arrays and objects give nothing (dumping one would
// recurse as deep as a hostile answer nests).
std::string scalar_text(const json& value) {
    switch (value.type()) {
    case json::value_t::string:
        return value.get<std::string>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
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

// A whole decimal number of at most a few digits; 0 otherwise.
int small_number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 99999) {
        return 0;
    }
    return value;
}

Failure parse_failure(std::string detail) {
    return Failure{FailureKind::parse, std::move(detail), 0};
}

} // namespace

Outcome<std::vector<AutonumberCandidate>> read_autonumber_reply(std::string_view body) {
    if (body.size() > kMaxAutonumberReplyBytes) {
        return parse_failure("answer of " + std::to_string(body.size()) + " bytes");
    }
    const json parsed = json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded()) {
        return parse_failure("answer is not JSON");
    }
    if (parsed.is_object()) {
        const auto result = parsed.find("result");
        const std::string code = member_text(parsed, "returnCode");
        if ((result != parsed.end() && result->is_boolean() && !result->get<bool>()) ||
            !code.empty()) {
            return Failure{FailureKind::refused, member_text(parsed, "message"),
                           small_number(code)};
        }
        return parse_failure("object without returnCode");
    }
    if (!parsed.is_array()) {
        return parse_failure("answer is neither an array nor an error object");
    }
    std::vector<AutonumberCandidate> candidates;
    for (const json& item : parsed) {
        if (candidates.size() == kMaxAutonumberCandidates) {
            break;
        }
        if (!item.is_object()) {
            continue;
        }
        const auto com = item.find("comCode");
        if (com == item.end() || !com->is_string() || com->get<std::string>().empty()) {
            continue;
        }
        AutonumberCandidate candidate;
        candidate.com_code = com->get<std::string>();
        candidate.name = utf8_to_gbk(member_text(item, "name"));
        candidate.length_pre = small_number(member_text(item, "lengthPre"));
        candidate.row = row_of_kuaidi100_code(candidate.com_code);
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

CourierSuggestion suggestion_from_candidates(const std::vector<AutonumberCandidate>& candidates) {
    CourierSuggestion suggestion;
    for (const AutonumberCandidate& candidate : candidates) {
        if (candidate.row >= 0) {
            if (std::find(suggestion.rows.begin(), suggestion.rows.end(), candidate.row) ==
                suggestion.rows.end()) {
                suggestion.rows.push_back(candidate.row);
            }
            continue;
        }
        const std::string name =
            candidate.name.empty() ? utf8_to_gbk(candidate.com_code) : candidate.name;
        if (std::find(suggestion.unlisted.begin(), suggestion.unlisted.end(), name) ==
            suggestion.unlisted.end()) {
            suggestion.unlisted.push_back(name);
        }
    }
    return suggestion;
}

} // namespace kesvane
