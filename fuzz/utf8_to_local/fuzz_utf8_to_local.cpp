// Feeds arbitrary bytes as a UTF-8 reply to its conversion to GBK. What comes
// out is never longer than what went in up to its first zero byte, holds no
// zero byte, and ASCII text comes out unchanged.
#include "fuzz/exact_copy.h"
#include "fuzz/require.h"
#include "net/text_cutting.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzing::ExactCopy input(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string out = kesvane::utf8_to_local(input.view());
    const std::string_view text = input.view().substr(0, input.view().find('\0'));
    require(out.size() <= text.size(), "the text grew");
    require(out.find('\0') == std::string::npos, "a zero byte in the text");
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    require(!ascii || out == text, "ASCII text changed");
    return 0;
}
