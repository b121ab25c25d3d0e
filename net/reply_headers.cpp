/*
 * Accumulates header lines into one CR LF block, starting again at each status line and bounded by
 * max_bytes_.
 */
#include "net/reply_headers.h"

#include "text/gbk_text.h"

namespace kesvane {

bool ReplyHeaderBlock::add_line(std::string_view line) {
    if (starts_with_text(line, "HTTP/")) {
        text_.clear();
        closed_ = false;
    } else if (closed_) {
        return true;
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    // The 2 counts the CR LF appended below; a line that would overflow is not stored.
    if (text_.size() + line.size() + 2 > max_bytes_) {
        return false;
    }
    text_.append(line).append("\r\n");
    closed_ = line.empty();
    return true;
}

} // namespace kesvane
