/*
 * Escapes caller text for a request line or a header value, and turns header blocks into the line
 * list libcurl takes. Bytes are escaped one at a time as uppercase %XX by append_escaped. The
 * small predicates decide which bytes count, and is_kept_escape looks two bytes past a "%" to tell
 * a real escape from a stray one.
 */
#include "net/request_text.h"

#include "text/gbk_text.h"
#include "net/http_exchange.h"

namespace kesvane {

namespace {

bool is_control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

void append_escaped(std::string& out, unsigned char byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += '%';
    // High nibble, then low nibble: 0x0A gives "%0A" and 0xE4 gives "%E4".
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool is_unreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Whether the "%" at `at` starts an escape that a URL parser keeps as written.
bool is_kept_escape(std::string_view address, std::size_t at) {
    // A "%" needs two bytes after it, so at + 2 must lie inside the text: in "ab%4", at is 2 and
    // the size is 4, so this is not an escape.
    if (at + 2 >= address.size()) {
        return false;
    }
    const int high = hex_value(address[at + 1]);
    const int low = hex_value(address[at + 2]);
    // Example: "%2F" stands for "/", which is not unreserved, so it is kept. "%41" stands for "A",
    // so the "%" becomes "%25", giving "%2541".
    return high >= 0 && low >= 0 && !is_unreserved(static_cast<unsigned char>(high * 16 + low));
}

bool refused_by_strict_parser(unsigned char byte) {
    switch (byte) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string escape_address(std::string_view address, AddressUse use) {
    const bool pane = use == AddressUse::pane;
    std::string out;
    out.reserve(address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        const auto byte = static_cast<unsigned char>(address[i]);
        // For request_line, only control bytes, space and "#" are escaped; bytes 0x80 and above
        // pass raw.
        const bool escaped = is_control(byte) || byte == ' ' || byte == '#' ||
                             (pane && (byte >= 0x80 || refused_by_strict_parser(byte) ||
                                       (byte == '%' && !is_kept_escape(address, i))));
        if (escaped) {
            append_escaped(out, byte);
        } else {
            out += address[i];
        }
    }
    return out;
}

std::string escape_for_request_line(std::string_view address) {
    return escape_address(address, AddressUse::request_line);
}

std::string escape_for_header_value(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab is left as it is inside a header value, while CR and LF become %0D and %0A.
        if (is_control(byte) && byte != '\t') {
            append_escaped(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string header_line(std::string_view name, std::string_view value) {
    // A value that is empty or holds only blanks counts as empty, and "Name;" is returned.
    if (value.find_first_not_of(" \t") == std::string_view::npos) {
        return std::string(name) + ';';
    }
    std::string line(name);
    line += ": ";
    line += value;
    return line;
}

std::vector<std::string> split_header_block(std::string_view block) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = block.size();
        }
        std::string line(block.substr(start, end - start));
        if (!line.empty()) {
            const std::size_t colon = line.find(':');
            // Example: "X-Foo:  " becomes "X-Foo;". "X-Foo :" also becomes "X-Foo;" once the blank
            // before the colon is trimmed.
            if (colon != std::string::npos &&
                line.find_first_not_of(" \t", colon + 1) == std::string::npos) {
                line.erase(colon);
                while (!line.empty() && is_blank(line.back())) {
                    line.pop_back();
                }
                line += ';';
            }
            lines.push_back(std::move(line));
        }
        // A CR LF pair leaves an empty piece between CR and LF, which the empty check above drops.
        start = end + 1;
    }
    return lines;
}

bool is_post_method(const std::string& method) {
    return ascii_upper(method) == "POST";
}

} // namespace kesvane
