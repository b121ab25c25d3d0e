// Writing the state file's JSON with nlohmann's JSON. It is read by
// state_read_simdjson.cpp (or, where simdjson is missing, by
// state_read_json.cpp).
#include "saved/follow/state_text.h"

#include "saved/follow/state_entries.h"

#include <nlohmann/json.hpp>

namespace kesvane {

using nlohmann::json;
using namespace state_members;

// Builds one JSON object per book entry, in the order book.entries iterates, with the key's number
// and company code stored beside the entry's own fields.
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
    // Wraps the array with the format name and version, which are what parse_state_text and
    // state_text_is_newer check before reading any entry.
    const json whole = {
        {"format", kStateFormatName}, {"version", kStateVersion}, {"entries", std::move(entries)}};
    // dump(-1) writes compact JSON without indentation; ensure_ascii false keeps non-ASCII text as
    // UTF-8, and error_handler_t::replace turns invalid UTF-8 bytes into U+FFFD rather than
    // throwing. A newline ends the file.
    return whole.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace kesvane
