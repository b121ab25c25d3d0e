#include "kuaidi100/poll_page.h"

#include "text/gbk_codec.h"

namespace kesvane {

namespace {

std::string heading(std::string_view courier_name, std::string_view gbk_number,
                    const std::string& state) {
    std::string text = "<p><b>" + html_escaped(courier_name) + "</b>&nbsp;&nbsp;单号：" +
                       html_escaped(gbk_to_utf8(gbk_number));
    if (!state.empty()) {
        text += "&nbsp;&nbsp;状态：" + html_escaped(poll_state_words(state));
    }
    return text + "</p>\r\n";
}

std::string history_table(const PollReply& reply) {
    std::string table = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
                        "<tr><th>时间</th><th>地点和跟踪进度</th></tr>\r\n";
    for (const PollEntry& entry : reply.entries) {
        table += "<tr><td>" + html_escaped(entry.time) + "</td><td>" + html_escaped(entry.context) +
                 "</td></tr>\r\n";
    }
    if (reply.entries.empty()) {
        table += "<tr><td colspan=\"2\">暂无跟踪记录。</td></tr>\r\n";
    }
    return table + "</table>\r\n";
}

std::string failure_line(const PollReply& reply) {
    std::string line = "<p>查询失败";
    if (!reply.message.empty()) {
        line += "：" + html_escaped(reply.message);
    }
    if (!reply.return_code.empty()) {
        line += "（返回码 " + html_escaped(reply.return_code) + "）";
    }
    return line + "</p>\r\n";
}

} // namespace

std::string html_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\0':
            // utf8_to_local would end the whole page at it.
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string poll_page_body(std::string_view courier_name, std::string_view gbk_number,
                           const PollReply& reply) {
    switch (reply.outcome) {
    case PollOutcome::history:
        return heading(courier_name, gbk_number, reply.state) + history_table(reply);
    case PollOutcome::failure:
        return heading(courier_name, gbk_number, {}) + failure_line(reply);
    case PollOutcome::unrecognised:
        return heading(courier_name, gbk_number, {}) +
               "<p>快递100查询服务的回复无法识别，请稍后再查。</p>\r\n";
    case PollOutcome::no_reply:
        break;
    }
    return heading(courier_name, gbk_number, {}) +
           "<p>无法连接快递100查询服务，请检查网络后再查。</p>\r\n";
}

std::string poll_page_address_not_private(std::string_view courier_name,
                                          std::string_view gbk_number) {
    return heading(courier_name, gbk_number, {}) +
           "<p>快递100查询服务的地址不是 https 地址，为保护授权码，查询没有发出。"
           "请在设置文件中改正 kuaidi100_poll_url。</p>\r\n";
}

} // namespace kesvane
