// The old API answers a bad key with a short text, not with a status: the
// text is the only sign of it.
#include "query/suggest/api_road_trouble.h"

#include "kuaidi100/reply_status.h"

namespace kesvane {

namespace {

// "授权码无效" in UTF-8 and in GBK.
constexpr std::string_view kKeyRefusedUtf8 =
    "\xE6\x8E\x88\xE6\x9D\x83\xE7\xA0\x81\xE6\x97\xA0\xE6\x95\x88";
constexpr std::string_view kKeyRefusedGbk = "\xCA\xDA\xC8\xA8\xC2\xEB\xCE\xDE\xD0\xA7";

} // namespace

ApiRoadTrouble classify_api_road_reply(std::string_view header_block, std::string_view body) {
    if (header_block.empty()) {
        return ApiRoadTrouble::no_connection;
    }
    const int status = reply_status(header_block);
    if (status < 200 || status >= 300) {
        return ApiRoadTrouble::error_status;
    }
    // A history table is an answer about a parcel, whatever its lines say.
    const bool has_table = body.find("<table") != std::string_view::npos;
    if (!has_table && (body.find(kKeyRefusedUtf8) != std::string_view::npos ||
                       body.find(kKeyRefusedGbk) != std::string_view::npos)) {
        return ApiRoadTrouble::key_refused;
    }
    return ApiRoadTrouble::none;
}

bool points_at_settings(ApiRoadTrouble trouble) {
    return trouble != ApiRoadTrouble::none;
}

} // namespace kesvane
