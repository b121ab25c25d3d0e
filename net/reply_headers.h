// Collecting the raw header block of a reply from the lines libcurl hands
// over, so that what a server sends can be checked apart from a transfer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kesvane {

class ReplyHeaderBlock {
public:
    // A header block this long is an attack or a broken server, not a reply.
    static constexpr std::size_t default_max_bytes = 1024u * 1024u;

    explicit ReplyHeaderBlock(std::size_t max_bytes = default_max_bytes) : max_bytes_(max_bytes) {}

    // One header line as libcurl delivers it, its line end included. A new
    // status line starts the block again (an interim reply such as 100
    // Continue came before); lines after the empty line that closes the
    // block are trailers of a chunked body and left out. False when the
    // line would take the block past its bound: the exchange must end.
    bool add_line(std::string_view line);

    // The final reply's status line and header lines, each ending in CR LF,
    // and the empty line that closes them (when it arrived).
    const std::string& text() const { return text_; }
    std::string take() { return std::move(text_); }

private:
    std::size_t max_bytes_;
    std::string text_;
    bool closed_ = false;
};

} // namespace kesvane
