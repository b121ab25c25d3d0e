// The codes of the four page and China Post rows are kuaidi100's; the API
// rows use their API company code, which kuaidi100 writes in lower case.
#include "kuaidi100/courier_codes.h"

#include "couriers/catalogue.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"

#include <array>
#include <string>

namespace kesvane {

namespace {

int row_named(std::string_view utf8_name) {
    return courier_index_by_name(gbk(utf8_name));
}

const std::array<std::string, kCourierCount>& codes() {
    static const std::array<std::string, kCourierCount> table = [] {
        std::array<std::string, kCourierCount> result;
        for (const CourierEntry& entry : courier_catalogue()) {
            result[static_cast<std::size_t>(entry.index)] = ascii_lower(entry.company_code);
        }
        result[static_cast<std::size_t>(row_named("申通"))] = "shentong";
        result[static_cast<std::size_t>(row_named("顺丰"))] = "shunfeng";
        result[kEmsIndex] = "ems";
        result[kChinaPostIndex] = "youzhengguonei";
        return result;
    }();
    return table;
}

struct Alias {
    std::string_view code;
    std::string_view utf8_name; // the row's display name
};

// Codes kuaidi100's number recognition gives for couriers of the list
// besides the row's own code.
constexpr Alias kAliases[] = {
    {"debangkuaidi", "德邦"},
    {"youzhengbk", "中国邮政"},
};

} // namespace

std::string_view kuaidi100_code(int row) {
    if (row < 0 || row >= kCourierCount) {
        return {};
    }
    return codes()[static_cast<std::size_t>(row)];
}

int row_of_kuaidi100_code(std::string_view com_code) {
    const std::string code = ascii_lower(com_code);
    for (int row = 0; row < kCourierCount; ++row) {
        if (!code.empty() && code == kuaidi100_code(row)) {
            return row;
        }
    }
    for (const Alias& alias : kAliases) {
        if (code == alias.code) {
            return row_named(alias.utf8_name);
        }
    }
    return -1;
}

} // namespace kesvane
