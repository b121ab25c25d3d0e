#include "query/core/version_reply.h"

#include "text/gbk_text.h"

namespace kesvane {

namespace {

constexpr double kVersionMargin = 0.0000001;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view skip_leading_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// Whether the text starts with what leading_number reads as a number: an
// optional sign, then digits with at most one decimal point, at least one
// digit among them.
bool starts_with_number(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
    }
    return !text.empty() && is_digit(text.front());
}

// A 2xx status on the first line, as in "HTTP/1.1 200 OK": three digits
// after its first space, ending the line or followed by a space.
bool status_is_success(std::string_view header_block) {
    const std::string_view status_line = header_block.substr(0, header_block.find_first_of("\r\n"));
    const std::size_t space = status_line.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = status_line.substr(space + 1);
    if (rest.size() < 3 || (rest.size() > 3 && rest[3] != ' ')) {
        return false;
    }
    return rest[0] == '2' && is_digit(rest[1]) && is_digit(rest[2]);
}

} // namespace

VersionVerdict judge_version_reply(std::string_view header_block, std::string_view body,
                                   std::string_view running_version) {
    // An error page ("404 Not Found") would otherwise read as version 404,
    // and a failed request or a text without a number as version 0: neither
    // says anything about updates.
    const std::string_view version = skip_leading_blanks(body);
    if (!status_is_success(header_block) || !starts_with_number(version)) {
        return VersionVerdict::unknown;
    }
    const double latest = leading_number(version);
    const double running = leading_number(running_version);
    return latest - running > kVersionMargin ? VersionVerdict::newer : VersionVerdict::up_to_date;
}

} // namespace kesvane
