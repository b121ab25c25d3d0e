// kuaidi100's pages read their query values as UTF-8, whereas the program
// holds the number as GBK: the number is converted before it is encoded.
#include "kuaidi100/web_road.h"

#include "kuaidi100/courier_codes.h"
#include "text/gbk_codec.h"

namespace kesvane {

namespace {

bool is_unreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

} // namespace

std::string percent_encoded(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_unreserved(byte)) {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        }
    }
    return out;
}

std::string web_query_address(std::string_view site_url, int row, std::string_view gbk_number) {
    const std::string_view code = kuaidi100_code(row);
    if (code.empty()) {
        return {};
    }
    return std::string(site_url) + "/chaxun?com=" + std::string(code) +
           "&nu=" + percent_encoded(gbk_to_utf8(gbk_number));
}

} // namespace kesvane
