// Strictly reading the state file's JSON with nlohmann's JSON, for builds
// that have no simdjson (Debian has no MinGW build of it, nor its source):
// the same rules as state_read_simdjson.cpp, which the same tests hold both
// to. simdjson refuses a byte order mark and nesting deeper than 1024, so
// this reader does too; a member named twice counts by its last value here,
// by its first there (the program never writes one twice).
#include "saved/follow/state_entries.h"
#include "saved/follow/state_text.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace kesvane {

namespace {

using nlohmann::json;
using namespace state_members;

// Reads one entry; `error` is empty while it is sound, else what is wrong.
class EntryReader {
public:
    // Holds a reference to the entry, so the reader must not outlive the parsed document. Getters
    // go on after a fault, returning an empty value, so every member can be read in turn.
    explicit EntryReader(const json& object) : object_(object) {}

    std::string error;

    // An absent member gives an empty string and is a fault only when required; a present member
    // that is not a string is always a fault.
    std::string text(const char* name, bool required = false) {
        const auto found = object_.find(name);
        if (found == object_.end()) {
            if (required) {
                fail(std::string("missing ") + name);
            }
            return {};
        }
        if (!found->is_string()) {
            fail(std::string(name) + " is not a string");
            return {};
        }
        return found->get_ref<const std::string&>();
    }

    // A non-negative integer above int64's maximum, e.g. 9223372036854775808, is refused like a
    // negative one; floats, strings and other types fall through to the fault. A fault returns 0.
    FollowTime time(const json& value, const char* name) {
        // An integer that fits in 64 signed bits, as simdjson's get_int64.
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return static_cast<FollowTime>(number);
            }
        } else if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
            return value.get<std::int64_t>();
        }
        fail(std::string(name) + " is not a time");
        return 0;
    }

    FollowTime time(const char* name) {
        const auto found = object_.find(name);
        // An absent time reads as 0 without a fault.
        return found == object_.end() ? 0 : time(*found, name);
    }

    bool flag(const char* name) {
        const auto found = object_.find(name);
        // An absent flag reads as false without a fault.
        if (found == object_.end()) {
            return false;
        }
        if (!found->is_boolean()) {
            fail(std::string(name) + " is not true or false");
            return false;
        }
        return found->get<bool>();
    }

    std::vector<FollowTime> times(const char* name) {
        std::vector<FollowTime> result;
        const auto found = object_.find(name);
        if (found == object_.end()) {
            return result;
        }
        if (!found->is_array()) {
            fail(std::string(name) + " is not a list");
            return result;
        }
        result.reserve(found->size());
        for (const json& item : *found) {
            // A bad item records its fault and still pushes 0, so the loop runs to the end.
            result.push_back(time(item, name));
        }
        return result;
    }

private:
    // Only the first fault is kept, so the message names the first bad member read.
    void fail(std::string what) {
        if (error.empty()) {
            error = std::move(what);
        }
    }
    const json& object_;
};

} // namespace

Outcome<FollowBook> parse_state_text(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // simdjson's default limit: 1024 levels, the outermost one included.
    constexpr int kDeepest = 1024;
    // nlohmann's parser skips a leading byte order mark, so it is refused here before parsing.
    if (text.starts_with(kByteOrderMark)) {
        return state_refused("not JSON: a byte order mark");
    }
    bool too_deep = false;
    // The callback only records depth and returns true, so nothing is dropped from the tree; the
    // final false makes bad syntax give a discarded value instead of throwing.
    const json whole = json::parse(
        text,
        [&too_deep](int depth, json::parse_event_t, json&) {
            too_deep = too_deep || depth >= kDeepest;
            return true;
        },
        false);
    if (whole.is_discarded()) {
        return state_refused("not JSON");
    }
    // Checked after the discard test, so text that is both bad and deep is reported as "not JSON".
    if (too_deep) {
        return state_refused("not JSON: nested deeper than " + std::to_string(kDeepest));
    }
    if (!whole.is_object()) {
        return state_refused("not a JSON object");
    }
    const auto format = whole.find("format");
    if (format == whole.end() || !format->is_string() ||
        format->get_ref<const std::string&>() != kStateFormatName) {
        return state_refused("not a Kesvane state file");
    }
    const auto version = whole.find("version");
    // A version written as a float or a string fails is_number_integer and is refused like a wrong
    // number.
    if (version == whole.end() || !version->is_number_integer() || *version != kStateVersion) {
        return state_refused("schema version is not " + std::to_string(kStateVersion));
    }
    const auto entries = whole.find("entries");
    if (entries == whole.end() || !entries->is_array()) {
        return state_refused("no list of entries");
    }
    FollowBook book;
    size_t index = 0;
    for (const json& item : *entries) {
        // Entries are counted from 0 in the message.
        const std::string where = "entry " + std::to_string(index++) + ": ";
        if (!item.is_object()) {
            return state_refused(where + "not an object");
        }
        EntryReader reader(item);
        // Every member is read even after a fault; number and com are the only required ones.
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
            return state_refused(where + reader.error);
        }
        // One bad entry refuses the whole text, including a repeated number and com.
        if (std::string wrong = add_state_entry(book, std::move(key), std::move(entry));
            !wrong.empty()) {
            return state_refused(where + wrong);
        }
    }
    return book;
}

// Parses leniently, without the depth or byte order checks, so a newer file is recognised even if
// its body would not pass; true only when the format name matches and the version is an integer
// above kStateVersion.
bool state_text_is_newer(std::string_view text) {
    const json whole = json::parse(text, nullptr, false);
    if (!whole.is_object()) {
        return false;
    }
    const auto format = whole.find("format");
    const auto version = whole.find("version");
    return format != whole.end() && format->is_string() &&
           format->get_ref<const std::string&>() == kStateFormatName && version != whole.end() &&
           version->is_number_integer() && version->get<std::int64_t>() > kStateVersion;
}

} // namespace kesvane
