/*
 * Builds the data the state-file tests share: an entry with every member set, deep lists for
 * nesting limits, and texts the reader must refuse. Each broken text differs from a valid
 * version-1 file by one flaw, so a refusal points at that flaw. The same list drives both the
 * parser's refusals and the loader's setting aside.
 */
#include "tests/follow/state_samples.h"

namespace follow_test {

using kesvane::FollowEntry;

// latest_text holds a quote and a backslash that JSON must escape, Hangul, and an emoji beyond the
// Basic Multilingual Plane. The asks all lie within a day of kNow, so pruning keeps them.
FollowEntry full_entry() {
    FollowEntry entry;
    entry.service_state = "301";
    entry.latest_time = "2012-03-18 10:20:31";
    entry.latest_text = "【上海市】已签收，签收人：本人 \"引号\" \\ 한국 📦";
    entry.checked_at = kNow - 60;
    entry.failure = "服务器繁忙（返回码 502）";
    entry.phone_tail = "6789";
    entry.phone_refused = false;
    entry.reply_body = R"({"message":"ok","state":"301","data":[]})";
    entry.fetched_at = kNow - 3600;
    entry.signed_at = 1332037231;
    entry.asks = {kNow - 7200, kNow - 3600, kNow - 60};
    return entry;
}

// A depth of 3 gives "[[[]]]".
std::string nested_lists(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

// wrap builds a valid header around the entries. The version is spliced in as raw JSON, so "\"1\""
// makes it a string. The 1024 lists under the top object make 1025 levels, one past the 1023 lists
// that the state text tests read. 9223372036854775808 is one past the largest signed 64-bit value.
// The byte order mark is refused too.
std::vector<BrokenStateText> broken_state_texts() {
    const std::string entry = R"({"number":"1","com":"yunda"})";
    auto wrap = [](const std::string& entries, const std::string& version = "1") {
        return R"({"format":"kesvane-follow-state","version":)" + version + R"(,"entries":[)" +
               entries + "]}";
    };
    return {
        {"empty", ""},
        {"not JSON", "Danhao\x01\x02"},
        {"cut short", wrap(entry).substr(0, 40)},
        {"not UTF-8", wrap(R"({"number":"\xB5\xA5","com":"yunda"})")},
        {"another program's JSON", R"({"entries":[]})"},
        {"a list", "[]"},
        {"version as text", wrap(entry, "\"1\"")},
        {"version as a fraction", wrap(entry, "1.0")},
        {"entry not an object", wrap("1")},
        {"number missing", wrap(R"({"com":"yunda"})")},
        {"number not text", wrap(R"({"number":1,"com":"yunda"})")},
        {"time as text", wrap(R"({"number":"1","com":"yunda","checkedAt":"1"})")},
        {"negative time", wrap(R"({"number":"1","com":"yunda","fetchedAt":-1})")},
        {"fractional time", wrap(R"({"number":"1","com":"yunda","asks":[1.5]})")},
        {"time past 64 bits",
         wrap(R"({"number":"1","com":"yunda","signedAt":9223372036854775808})")},
        {"asks not a list", wrap(R"({"number":"1","com":"yunda","asks":7})")},
        {"flag as number", wrap(R"({"number":"1","com":"yunda","phoneRefused":1})")},
        {"bad phone tail", wrap(R"({"number":"1","com":"yunda","phoneTail":"12345"})")},
        {"repeated entry", wrap(entry + "," + entry)},
        {"a byte order mark", "\xEF\xBB\xBF" + wrap(entry)},
        {"nested deeper than 1024", R"({"format":"kesvane-follow-state","version":1,"later":)" +
                                        nested_lists(1024) + R"(,"entries":[]})"},
    };
}

} // namespace follow_test
