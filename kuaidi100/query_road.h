// The road a query takes, as the configuration value query_road names it.
#pragma once

#include <string_view>

namespace kesvane {

enum class QueryRoad {
    not_chosen, // empty or unknown: the window layer picks the default
    classic,    // the courier's own roads, as the check list has them
    web,        // kuaidi100's site, web_query_address
    account,    // kuaidi100's signed query with the configured account
};

// "classic", "web" or "account" in any letter case, blanks around ignored;
// anything else is not_chosen.
QueryRoad query_road_from_text(std::string_view text);

// query_road_from_text(config().query_road).
QueryRoad configured_query_road();

// The road a query takes now: the configured one; where none is chosen, the
// account road when both account values are set (as before the choice
// existed), else the classic roads. Never not_chosen.
QueryRoad query_road_in_force();

} // namespace kesvane
