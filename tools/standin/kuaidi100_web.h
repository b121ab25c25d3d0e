// kuaidi100's own result page on its site, "/chaxun?com=<code>&nu=<number>",
// as the web road loads it into the result pane.
#pragma once

#include "tools/standin/reply.h"

#include <string_view>

namespace kesvane::standin {

// A small UTF-8 page naming the courier code and the number (both already
// decoded from the query), each HTML-escaped in an element of its own:
// <span id="com">...</span> and <span id="nu">...</span>.
Reply kuaidi100_chaxun_page(std::string_view com, std::string_view number);

} // namespace kesvane::standin
