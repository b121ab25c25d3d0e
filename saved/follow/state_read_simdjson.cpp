// Strictly reading the state file's JSON with simdjson: a file of 10,000
// numbers with their replies runs to 15 MB and is read at start-up, where
// nlohmann's reader takes a quarter of a second and simdjson's a small part
// of that.
#include "saved/follow/state_entries.h"
#include "saved/follow/state_text.h"

#include <simdjson.h>

#include <string>
#include <utility>

namespace kesvane {

namespace {

using namespace state_members;

// Reads one entry; `error` is empty while it is sound, else what is wrong.
class EntryReader {
public:
    // The object is a view into the parser's document and is valid only while that parser lives.
    explicit EntryReader(simdjson::dom::object object) : object_(object) {}

    std::string error;

    std::string text(const char* name, bool required = false) {
        simdjson::dom::element value;
        // Any failed lookup counts as an absent member.
        if (object_[name].get(value) != simdjson::SUCCESS) {
            if (required) {
                fail(std::string("missing ") + name);
            }
            return {};
        }
        std::string_view view;
        if (value.get_string().get(view) != simdjson::SUCCESS) {
            fail(std::string(name) + " is not a string");
            return {};
        }
        // Copies out of the view, which points into the parser's memory.
        return std::string(view);
    }

    FollowTime time(simdjson::dom::element value, const char* name) {
        // is_int64 is false for doubles and for integers above int64's maximum; a negative value
        // is refused as well. A fault returns 0.
        if (value.is_int64()) {
            const std::int64_t number = value.get_int64().value_unsafe();
            if (number >= 0) {
                return number;
            }
        }
        fail(std::string(name) + " is not a time");
        return 0;
    }

    FollowTime time(const char* name) {
        simdjson::dom::element value;
        // An absent time reads as 0 without a fault.
        return object_[name].get(value) != simdjson::SUCCESS ? 0 : time(value, name);
    }

    bool flag(const char* name) {
        simdjson::dom::element value;
        if (object_[name].get(value) != simdjson::SUCCESS) {
            return false;
        }
        bool result = false;
        // On a type mismatch `result` stays false and the fault is recorded.
        if (value.get_bool().get(result) != simdjson::SUCCESS) {
            fail(std::string(name) + " is not true or false");
        }
        return result;
    }

    std::vector<FollowTime> times(const char* name) {
        std::vector<FollowTime> result;
        simdjson::dom::element value;
        if (object_[name].get(value) != simdjson::SUCCESS) {
            return result;
        }
        simdjson::dom::array list;
        if (value.get_array().get(list) != simdjson::SUCCESS) {
            fail(std::string(name) + " is not a list");
            return result;
        }
        result.reserve(list.size());
        for (const simdjson::dom::element item : list) {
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
    simdjson::dom::object object_;
};

} // namespace

Outcome<FollowBook> parse_state_text(std::string_view text) {
    // The parser reads up to SIMDJSON_PADDING bytes past the text's end.
    const simdjson::padded_string padded(text);
    // A parser made for this call; every element read below points into it and goes when it does.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // Refuses bad syntax, a byte order mark and nesting past the default depth, the reason taken
    // from simdjson's own message.
    if (const auto error = parser.parse(padded).get(root); error != simdjson::SUCCESS) {
        return state_refused(std::string("not JSON: ") + simdjson::error_message(error));
    }
    simdjson::dom::object whole;
    if (root.get_object().get(whole) != simdjson::SUCCESS) {
        return state_refused("not a JSON object");
    }
    std::string_view format;
    // Fails when the member is absent or not a string, as well as when the name differs.
    if (whole["format"].get_string().get(format) != simdjson::SUCCESS ||
        format != kStateFormatName) {
        return state_refused("not a Kesvane state file");
    }
    std::int64_t version = 0;
    // A version written as a float or a string fails get_int64 and is refused like a wrong number.
    if (whole["version"].get_int64().get(version) != simdjson::SUCCESS ||
        version != kStateVersion) {
        return state_refused("schema version is not " + std::to_string(kStateVersion));
    }
    simdjson::dom::array entries;
    if (whole["entries"].get_array().get(entries) != simdjson::SUCCESS) {
        return state_refused("no list of entries");
    }
    FollowBook book;
    size_t index = 0;
    for (const simdjson::dom::element item : entries) {
        const std::string where = "entry " + std::to_string(index++) + ": ";
        simdjson::dom::object object;
        if (item.get_object().get(object) != simdjson::SUCCESS) {
            return state_refused(where + "not an object");
        }
        EntryReader reader(object);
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

// True only when the text parses to an object whose format name matches and whose version is an
// integer above kStateVersion; any parse or type failure gives false, and the file is then set
// aside.
bool state_text_is_newer(std::string_view text) {
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    simdjson::dom::object whole;
    std::string_view format;
    std::int64_t version = 0;
    return parser.parse(padded).get_object().get(whole) == simdjson::SUCCESS &&
           whole["format"].get_string().get(format) == simdjson::SUCCESS &&
           format == kStateFormatName &&
           whole["version"].get_int64().get(version) == simdjson::SUCCESS &&
           version > kStateVersion;
}

} // namespace kesvane
