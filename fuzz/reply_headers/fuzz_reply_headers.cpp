// Feeds arbitrary header lines, as libcurl hands them over (each up to and
// including its LF), to the collector of a reply's raw header block, and the
// block it keeps to the status reader of the update check. The first byte
// sets the block's bound, so that small inputs reach it.
#include "net/reply_headers.h"
#include "fuzz/require.h"
#include "query/core/version_reply.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t bound = 16 + std::size_t{data[0]} * 4;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    kesvane::ReplyHeaderBlock block(bound);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
        const bool taken = block.add_line(rest.substr(0, length));
        rest.remove_prefix(length);
        require(block.text().size() <= bound, "the block grew past its bound");
        if (!taken) {
            break;
        }
    }
    const std::string& text = block.text();
    require(text.empty() || text.ends_with("\r\n"), "a line without its CR LF");
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        require(at > 0 && text[at - 1] == '\r', "a line end that is not CR LF");
    }
    (void)kesvane::judge_version_reply(text, "1.3", "1.2");
    return 0;
}
