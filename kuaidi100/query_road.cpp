// An unknown value is taken as unset rather than refused: the settings file
// reader already tells about names, and a value the window does not know
// must not stop queries.
#include "kuaidi100/query_road.h"

#include "config/config.h"
#include "text/gbk_text.h"
#include "kuaidi100/poll_request.h"

#include <string>

namespace kesvane {

QueryRoad query_road_from_text(std::string_view text) {
    std::string value = ascii_lower(text);
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t");
    value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    if (value == "classic") {
        return QueryRoad::classic;
    }
    if (value == "web") {
        return QueryRoad::web;
    }
    if (value == "account") {
        return QueryRoad::account;
    }
    return QueryRoad::not_chosen;
}

QueryRoad configured_query_road() {
    return query_road_from_text(config().query_road);
}

QueryRoad query_road_in_force() {
    const QueryRoad chosen = configured_query_road();
    if (chosen != QueryRoad::not_chosen) {
        return chosen;
    }
    return poll_account_configured() ? QueryRoad::account : QueryRoad::classic;
}

} // namespace kesvane
