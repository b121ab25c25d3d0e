// The status code of a reply's raw header block.
#pragma once

#include <string_view>

namespace kesvane {

// The three-digit code after the first space of the first line
// ("HTTP/1.1 404 Not Found" gives 404); 0 when the block is empty or its
// first line is no status line.
int reply_status(std::string_view header_block);

} // namespace kesvane
