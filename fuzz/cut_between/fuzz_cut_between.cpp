// Feeds arbitrary text and markers to the cutting of a reply piece. The first
// two bytes give the lengths of the start and end markers (up to 63 bytes
// each), which follow them; the rest is the text.
#include "fuzz/exact_copy.h"
#include "net/text_cutting.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t start_length = std::min<std::size_t>(data[0] % 64, rest.size());
    const std::string start_marker(rest.substr(0, start_length));
    rest.remove_prefix(start_length);
    const std::size_t end_length = std::min<std::size_t>(data[1] % 64, rest.size());
    const std::string end_marker(rest.substr(0, end_length));
    rest.remove_prefix(end_length);
    const fuzzing::ExactCopy text_copy(rest);
    const std::string_view text = text_copy.view();

    const std::string piece = kesvane::cut_between(text, start_marker, end_marker);
    if (!piece.empty() && text.find(piece) == std::string_view::npos) {
        std::fprintf(stderr, "broken: the piece is not part of the text\n");
        std::abort();
    }
    return 0;
}
