// The last history of a followed number shown again without asking: the
// report page the API road writes for a reply, marked with when the reply
// came, so that nobody takes it for a fresh answer.
#pragma once

#include "config/config_values.h"
#include "saved/follow/follow_book.h"

#include <string>
#include <string_view>

namespace kesvane {

// "2012-03-18 10:20" in China's time (UTC+8), which the service's event
// times use too.
std::string follow_time_text(FollowTime time);

// The whole report page in GBK (the reply's texts escaped, the road's
// footer after them) for `entry`'s stored reply; empty when the entry holds
// none. `gbk_company` and `gbk_number` are the saved row's texts; `sites`
// name the footer's links.
std::string history_page(const Config& sites, const FollowEntry& entry,
                         std::string_view gbk_company, std::string_view gbk_number);

} // namespace kesvane
