// Only what a test or the demo needs to see that the right query arrived:
// the real page is a large script-driven application.
#include "tools/standin/kuaidi100_web.h"

#include "tools/standin/html_text.h"

#include <string>

namespace kesvane::standin {

Reply kuaidi100_chaxun_page(std::string_view com, std::string_view number) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                       "<title>快递100 查询结果</title></head><body>\n"
                       "<p>快递公司：<span id=\"com\">" +
                       html_escape(com) +
                       "</span></p>\n"
                       "<p>快递单号：<span id=\"nu\">" +
                       html_escape(number) +
                       "</span></p>\n"
                       "<p>查询中，请稍候……</p>\n</body></html>\n";
    return {200, kUtf8Html, std::move(page), {}};
}

} // namespace kesvane::standin
