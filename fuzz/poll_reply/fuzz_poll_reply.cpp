// Feeds arbitrary bytes as the body of a kuaidi100 API reply. The reader
// never throws (libFuzzer stops on an escaping exception), fills in only
// what its outcome promises, and keeps every text as valid UTF-8, so the
// state in words is valid UTF-8 too. Every text of the reply is escaped on
// its way into the report page.
#include "fuzz/exact_copy.h"
#include "kuaidi100/poll_page.h"
#include "kuaidi100/poll_reply.h"
#include "fuzz/require.h"
#include "fuzz/valid_utf8.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace kesvane;
using fuzzing::is_valid_utf8;
using fuzzing::require;

void check_escaped(std::string_view text) {
    require(is_valid_utf8(text), "a reply text that is not UTF-8");
    const std::string escaped = html_escaped(text);
    require(escaped.find_first_of(std::string_view("<>\"'\0", 5)) == std::string::npos,
            "markup or a zero byte left in an escaped text");
}

void check_state_words(std::string_view state) {
    const std::string words = poll_state_words(state);
    require(is_valid_utf8(words) || !is_valid_utf8(state), "state words that are not UTF-8");
    require(words.empty() == state.empty(), "state words for no state, or none for one");
    const bool coded = state.size() == 1 && state[0] >= '0' && state[0] <= '6';
    require(coded || words == state, "an unknown state not given as it stands");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzing::ExactCopy body(std::string_view(reinterpret_cast<const char*>(data), size));
    const PollReply reply = parse_poll_reply(body.view());
    require(reply.outcome != PollOutcome::no_reply, "a body read as no reply");
    if (reply.outcome != PollOutcome::history) {
        require(reply.state.empty() && reply.entries.empty(), "state or entries outside a history");
    }
    if (reply.outcome == PollOutcome::unrecognised) {
        require(reply.message.empty() && reply.return_code.empty(),
                "message or code in an unrecognised reply");
    }
    check_escaped(reply.state);
    check_escaped(reply.message);
    check_escaped(reply.return_code);
    for (const PollEntry& entry : reply.entries) {
        check_escaped(entry.time);
        check_escaped(entry.context);
    }
    check_state_words(reply.state);
    check_state_words(body.view().substr(0, 8));
    (void)poll_page_body("中通快递", "ZT\xD6\xD0", reply);
    return 0;
}
