// Reading the reply of kuaidi100's signed query API. The reply is data from
// outside: every text is kept as it came (UTF-8) and only ever shown
// escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kesvane {

enum class PollOutcome {
    history,      // "message" is "ok": state and entries are filled in
    failure,      // the service refused: message and return code (either may be empty)
    unrecognised, // not JSON, or JSON that is neither of the above
    no_reply,     // nothing came back: host unreachable, connection broken
};

struct PollEntry {
    std::string time;
    std::string context;
};

struct PollReply {
    PollOutcome outcome = PollOutcome::no_reply;
    // The state as the reply gives it (kuaidi100 sends "3", some replies 3);
    // empty when the reply has none.
    std::string state;
    // In the order given (newest first, as the service sends them).
    std::vector<PollEntry> entries;
    std::string message;
    std::string return_code;
};

// Parses a reply body. Never throws: anything that is not a reply the
// service documents is `unrecognised`.
PollReply parse_poll_reply(std::string_view body);

// The state in words: 0 在途, 1 揽收, 2 疑难, 3 签收, 4 退签, 5 派件, 6 退回;
// any other state as it stands. UTF-8.
std::string poll_state_words(std::string_view state);

} // namespace kesvane
