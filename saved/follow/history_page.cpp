// The stored reply of a followed number as a report page.
#include "saved/follow/history_page.h"

#include "text/gbk_codec.h"
#include "kuaidi100/poll_page.h"
#include "kuaidi100/poll_reply.h"
#include "couriers/report_page.h"
#include "net/text_cutting.h"

#include <cstdio>
#include <ctime>

namespace kesvane {

std::string follow_time_text(FollowTime time) {
    // China keeps no summer time: UTC+8 all year.
    const std::time_t shifted = static_cast<std::time_t>(time + 8 * 60 * 60);
    std::tm parts{};
    // When gmtime_r cannot break the time down, the text is empty.
    if (gmtime_r(&shifted, &parts) == nullptr) {
        return {};
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min);
    return text;
}

std::string history_page(const Config& sites, const FollowEntry& entry,
                         std::string_view gbk_company, std::string_view gbk_number) {
    if (entry.reply_body.empty()) {
        return {};
    }
    // Only the raw body is stored, so it is parsed again each time the page is shown.
    const PollReply reply = parse_poll_reply(entry.reply_body);
    // The marker is joined in UTF-8 and converted together with the body by utf8_to_local; the
    // footer is appended after that conversion.
    const std::string marker = "<p><i>以下是 " + follow_time_text(entry.fetched_at) +
                               " 查询的结果，未重新查询。</i></p>\r\n";
    const std::string body = poll_page_body(gbk_to_utf8(gbk_company), gbk_number, reply);
    return utf8_to_local(marker + body) + api_report_footer(sites);
}

} // namespace kesvane
