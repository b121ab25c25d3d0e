#include "tools/standin/html_text.h"

#include <cctype>

namespace kesvane::standin {

std::string html_escape(std::string_view text) {
    std::string out;
    // Covers the common case of nothing to escape; each escaped character makes the output grow
    // past this.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // Comparing sizes first avoids building two upper-cased copies when the lengths already
    // differ.
    return a.size() == b.size() && upper_ascii(a) == upper_ascii(b);
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    // Only the first prefix.size() bytes are compared, so "slow5" matches "SLOW"; an empty prefix
    // matches any text.
    return text.size() >= prefix.size() &&
           equal_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

} // namespace kesvane::standin
