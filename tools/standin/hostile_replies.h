// Answers of a hostile or stalling site, for showing from outside the
// program that it runs nothing it is sent and that a server which never
// finishes cannot hold it. Chosen by the tracking number, like the slow
// API numbers, so that a test needs no extra set-up.
#pragma once

#include "tools/standin/reply.h"

#include <string_view>

namespace kesvane::standin {

// API numbers beginning with "HOSTILE" (letter case ignored) get a history
// table carrying script. Run, the script calls back to `base_url` under
// "/hostile/" (a fetch, a WebSocket and an image, each telling the page's
// own address) and writes kHostileScriptMark into the page; a program that
// runs no script from a reply leaves no such trace.
bool is_hostile_number(std::string_view number);
Reply hostile_api_reply(std::string_view number, std::string_view base_url);
inline constexpr const char* kHostileScriptMark = "HOSTILE-SCRIPT-RAN";

// China Post numbers beginning with "TRICKLE" get the result page one byte
// every kTrickleIntervalMs, so the answer takes hours while the connection
// never stalls for long.
bool is_trickle_number(std::string_view number);
inline constexpr int kTrickleIntervalMs = 2000;
Reply trickling_reply(Reply page);

} // namespace kesvane::standin
