// Read by hand: one line of fixed shape, where a parser would be more code.
#include "kuaidi100/reply_status.h"

namespace kesvane {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

int reply_status(std::string_view header_block) {
    const std::string_view line = header_block.substr(0, header_block.find_first_of("\r\n"));
    if (!line.starts_with("HTTP/")) {
        return 0;
    }
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        return 0;
    }
    const std::string_view rest = line.substr(space + 1);
    if (rest.size() < 3 || !is_digit(rest[0]) || !is_digit(rest[1]) || !is_digit(rest[2]) ||
        (rest.size() > 3 && rest[3] != ' ')) {
        return 0;
    }
    return (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
}

} // namespace kesvane
