// Feeds arbitrary replies to the reader of the publisher's version file. The
// input is the body, a zero byte, then the raw header block: a body never
// holds a zero byte, since the request stops reading it at the first one.
// Each part is copied into a buffer of its own exact size, so that a read
// one byte past either is caught.
#include "fuzz/exact_copy.h"
#include "query/core/version_reply.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const fuzzing::ExactCopy body(input.substr(0, zero));
    const fuzzing::ExactCopy header_block(zero == std::string_view::npos ? std::string_view()
                                                                         : input.substr(zero + 1));
    const auto verdict = kesvane::judge_version_reply(header_block.view(), body.view(), "1.2");
    // Without a status line no reply can tell anything about updates.
    if (header_block.view().empty() && verdict != kesvane::VersionVerdict::unknown) {
        std::abort();
    }
    return 0;
}
