// Whether a failure on the original roads (the kuaidi100 API asked with the
// built-in key) is one the settings can mend, so that the status bar can
// point the user at them. Pure: the reply is handed in.
#pragma once

#include <string_view>

namespace kesvane {

enum class ApiRoadTrouble {
    none,          // a reply the road shows as it is (a history, "no result", ...)
    no_connection, // nothing came back
    error_status,  // a status other than 2xx
    key_refused,   // the API's answer that its key is not valid (授权码无效, no table)
};

// `header_block`: the reply's raw header block (as web_request gives it;
// empty when the request failed). `body`: the reply's text as it came
// (UTF-8) or after utf8_to_local (GBK); both spellings of the API's answer
// are known.
ApiRoadTrouble classify_api_road_reply(std::string_view header_block, std::string_view body);

// Every trouble but `none` points at the settings: another road or an
// account may work where the built-in key and host do not.
bool points_at_settings(ApiRoadTrouble trouble);

} // namespace kesvane
