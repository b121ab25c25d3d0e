// Saved rows to follow keys, through the courier catalogue.
#include "saved/follow/follow_couriers.h"

#include "couriers/catalogue.h"
#include "text/gbk_codec.h"

#include <map>
#include <string>

namespace kesvane {

namespace {

// GBK display name to code, made once: a refresh looks up every saved row.
const std::map<std::string, std::string_view, std::less<>>& codes_by_name() {
    static const auto codes = [] {
        std::map<std::string, std::string_view, std::less<>> map;
        for (const CourierEntry& entry : courier_catalogue()) {
            if (entry.road == Road::Api) {
                map.emplace(gbk(entry.name), entry.company_code);
            } else if (entry.name == "顺丰") {
                // 顺丰's own road is its result page; the signed API knows it
                // by this code.
                map.emplace(gbk(entry.name), "shunfeng");
            }
        }
        return map;
    }();
    return codes;
}

} // namespace

std::string_view follow_company_code(std::string_view gbk_company) {
    const auto& codes = codes_by_name();
    const auto it = codes.find(gbk_company);
    return it == codes.end() ? std::string_view() : it->second;
}

std::optional<FollowKey> follow_key(const TrackingRecord& row) {
    const std::string_view code = follow_company_code(row.company);
    if (code.empty() || row.number.empty()) {
        return std::nullopt;
    }
    return FollowKey{gbk_to_utf8(row.number), std::string(code)};
}

} // namespace kesvane
