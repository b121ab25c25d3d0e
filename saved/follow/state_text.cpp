// Writing and strictly reading the state file's JSON.
#include "state_text.h"

#include "phone_tail.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace kesvane {

namespace {

using nlohmann::json;

// Member names, short: a state file of many numbers repeats each of them.
constexpr const char* kNumber = "number";
constexpr const char* kCom = "com";
constexpr const char* kState = "state";
constexpr const char* kLatestTime = "latestTime";
constexpr const char* kLatestText = "latestText";
constexpr const char* kCheckedAt = "checkedAt";
constexpr const char* kFailure = "failure";
constexpr const char* kPhoneTail = "phoneTail";
constexpr const char* kPhoneRefused = "phoneRefused";
constexpr const char* kReply = "reply";
constexpr const char* kFetchedAt = "fetchedAt";
constexpr const char* kSignedAt = "signedAt";
constexpr const char* kAsks = "asks";

Failure refused(std::string detail) {
    return Failure{FailureKind::parse, std::move(detail), 0};
}

// Reads one entry; an empty text when it is sound, else what is wrong.
class EntryReader {
public:
    explicit EntryReader(const json& object) : object_(object) {}

    std::string error;

    std::string text(const char* name, bool required = false) {
        const auto it = object_.find(name);
        if (it == object_.end()) {
            if (required) {
                fail(std::string("missing ") + name);
            }
            return {};
        }
        if (!it->is_string()) {
            fail(std::string(name) + " is not a string");
            return {};
        }
        return it->get<std::string>();
    }

    FollowTime time(const json& value, const char* name) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<FollowTime>::max())) {
                return static_cast<FollowTime>(number);
            }
        } else if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
            return value.get<std::int64_t>();
        }
        fail(std::string(name) + " is not a time");
        return 0;
    }

    FollowTime time(const char* name) {
        const auto it = object_.find(name);
        return it == object_.end() ? 0 : time(*it, name);
    }

    bool flag(const char* name) {
        const auto it = object_.find(name);
        if (it == object_.end()) {
            return false;
        }
        if (!it->is_boolean()) {
            fail(std::string(name) + " is not true or false");
            return false;
        }
        return it->get<bool>();
    }

    std::vector<FollowTime> times(const char* name) {
        std::vector<FollowTime> result;
        const auto it = object_.find(name);
        if (it == object_.end()) {
            return result;
        }
        if (!it->is_array()) {
            fail(std::string(name) + " is not a list");
            return result;
        }
        result.reserve(it->size());
        for (const json& value : *it) {
            result.push_back(time(value, name));
        }
        return result;
    }

private:
    void fail(std::string what) {
        if (error.empty()) {
            error = std::move(what);
        }
    }
    const json& object_;
};

} // namespace

std::string state_text(const FollowBook& book) {
    json entries = json::array();
    for (const auto& [key, entry] : book.entries) {
        json item = json::object();
        item[kNumber] = key.number;
        item[kCom] = key.company_code;
        item[kState] = entry.service_state;
        item[kLatestTime] = entry.latest_time;
        item[kLatestText] = entry.latest_text;
        item[kCheckedAt] = entry.checked_at;
        item[kFailure] = entry.failure;
        item[kPhoneTail] = entry.phone_tail;
        item[kPhoneRefused] = entry.phone_refused;
        item[kReply] = entry.reply_body;
        item[kFetchedAt] = entry.fetched_at;
        item[kSignedAt] = entry.signed_at;
        item[kAsks] = entry.asks;
        entries.push_back(std::move(item));
    }
    const json whole = {
        {"format", kStateFormatName}, {"version", kStateVersion}, {"entries", std::move(entries)}};
    return whole.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

Outcome<FollowBook> parse_state_text(std::string_view text) {
    const json parsed = json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        return refused("not JSON");
    }
    if (!parsed.is_object()) {
        return refused("not a JSON object");
    }
    const auto format = parsed.find("format");
    if (format == parsed.end() || *format != kStateFormatName) {
        return refused("not a Kesvane state file");
    }
    const auto version = parsed.find("version");
    if (version == parsed.end() || !version->is_number_integer() || *version != kStateVersion) {
        return refused("schema version is not " + std::to_string(kStateVersion));
    }
    const auto entries = parsed.find("entries");
    if (entries == parsed.end() || !entries->is_array()) {
        return refused("no list of entries");
    }
    FollowBook book;
    size_t index = 0;
    for (const json& item : *entries) {
        const std::string where = "entry " + std::to_string(index++) + ": ";
        if (!item.is_object()) {
            return refused(where + "not an object");
        }
        EntryReader reader(item);
        FollowKey key{reader.text(kNumber, true), reader.text(kCom, true)};
        FollowEntry entry;
        entry.service_state = reader.text(kState);
        entry.latest_time = reader.text(kLatestTime);
        entry.latest_text = reader.text(kLatestText);
        entry.checked_at = reader.time(kCheckedAt);
        entry.failure = reader.text(kFailure);
        entry.phone_tail = reader.text(kPhoneTail);
        entry.phone_refused = reader.flag(kPhoneRefused);
        entry.reply_body = reader.text(kReply);
        entry.fetched_at = reader.time(kFetchedAt);
        entry.signed_at = reader.time(kSignedAt);
        entry.asks = reader.times(kAsks);
        if (!reader.error.empty()) {
            return refused(where + reader.error);
        }
        if (key.number.empty() || key.company_code.empty()) {
            return refused(where + "empty number or com");
        }
        if (!entry.phone_tail.empty() && !valid_phone_tail(entry.phone_tail)) {
            return refused(where + "phoneTail is not four digits");
        }
        if (!book.entries.emplace(std::move(key), std::move(entry)).second) {
            return refused(where + "number and com repeated");
        }
    }
    return book;
}

} // namespace kesvane
