// The report page made from the replies of kuaidi100's signed query API,
// byte for byte: the reply is data and never markup.
#include "config/config.h"
#include "couriers/report_page.h"
#include "kuaidi100/poll_page.h"
#include "kuaidi100/poll_reply.h"
#include "net/text_cutting.h"
#include "tests/support/scoped_env.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kesvane {
namespace {

// Both site URLs are fixed here so that the footer's links are known text and can be compared byte
// for byte.
class PollPageTest : public ::testing::Test {
protected:
    testing::ScopedEnv env{{{"KESVANE_PUBLISHER_SITE_URL", "http://publisher.test"},
                            {"KESVANE_KUAIDI100_SITE_URL", "http://site.test"}}};

    // What the API road writes: the body through utf8_to_local, then its
    // footer.
    static std::string report(const std::string& courier, const std::string& gbk_number,
                              const std::string& reply_body) {
        // The body is built in UTF-8 from the parsed reply and converted to the local encoding,
        // and only then is the footer appended. The number comes in already GBK-encoded.
        return utf8_to_local(poll_page_body(courier, gbk_number, parse_poll_reply(reply_body))) +
               api_report_footer(config());
    }

    // The footer, written out from the page's description.
    const std::string footer =
        gbk("\r\n<a href=\"http://publisher.test/\" target=\"_blank\"><font color=\"#0066FF\" "
            "size=\"2\">Powered by Kesvane & </font>\r\n<a href=\"http://site.test/\" "
            "target=\"_blank\"><font color=\"#0066FF\" size=\"2\">Powered  by "
            "快递100</font>\r\n\r\n</html>");
};

// A two-entry history gives the whole page. State "3" becomes its word, and each entry is one row
// in the reply's order.
TEST_F(PollPageTest, HistoryPage) {
    const std::string reply =
        R"({"message":"ok","state":"3","com":"zhongtong","nu":"1234567890","data":[)"
        R"({"time":"2012-03-18 10:20:31","context":"【上海市】快件已签收"},)"
        R"({"time":"2012-03-16 18:30:02","context":"【深圳市】已揽收"}]})";
    EXPECT_EQ(report("中通", "1234567890", reply),
              gbk("<p><b>中通</b>&nbsp;&nbsp;单号：1234567890&nbsp;&nbsp;状态：签收</p>\r\n"
                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
                  "<tr><th>时间</th><th>地点和跟踪进度</th></tr>\r\n"
                  "<tr><td>2012-03-18 10:20:31</td><td>【上海市】快件已签收</td></tr>\r\n"
                  "<tr><td>2012-03-16 18:30:02</td><td>【深圳市】已揽收</td></tr>\r\n"
                  "</table>\r\n") +
                  footer);
    // An unknown state such as 9 is shown as its digits. Empty data gives a single row spanning
    // both columns instead of an empty table.
    EXPECT_EQ(report("DHL", "9", R"({"message":"ok","state":"9","data":[]})"),
              gbk("<p><b>DHL</b>&nbsp;&nbsp;单号：9&nbsp;&nbsp;状态：9</p>\r\n"
                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
                  "<tr><th>时间</th><th>地点和跟踪进度</th></tr>\r\n"
                  "<tr><td colspan=\"2\">暂无跟踪记录。</td></tr>\r\n"
                  "</table>\r\n") +
                  footer);
}

// A page without history has the head line with no state, followed by one line. That line depends
// on the reply: message and code, code only (no colon), message only (no bracket), an unreadable
// reply, or no reply at all.
TEST_F(PollPageTest, FailureUnrecognisedAndNoReply) {
    const std::string head = gbk("<p><b>韵达</b>&nbsp;&nbsp;单号：YD1</p>\r\n");
    struct Case {
        const char* what;
        PollReply reply;
        std::string line;
    };
    PollReply failure{PollOutcome::failure, {}, {}, "查询无结果，请隔段时间再查", "500"};
    PollReply bare_code{PollOutcome::failure, {}, {}, "", "501"};
    PollReply bare_message{PollOutcome::failure, {}, {}, "服务器繁忙", ""};
    const std::vector<Case> cases = {
        {"failure", failure, "<p>查询失败：查询无结果，请隔段时间再查（返回码 500）</p>\r\n"},
        {"code only", bare_code, "<p>查询失败（返回码 501）</p>\r\n"},
        {"message only", bare_message, "<p>查询失败：服务器繁忙</p>\r\n"},
        {"not JSON", PollReply{PollOutcome::unrecognised, {}, {}, {}, {}},
         "<p>快递100查询服务的回复无法识别，请稍后再查。</p>\r\n"},
        {"no reply", PollReply{}, "<p>无法连接快递100查询服务，请检查网络后再查。</p>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8_to_local(poll_page_body("韵达", "YD1", c.reply)) +
                      api_report_footer(config()),
                  head + gbk(c.line) + footer);
    }
}

// Every field of the reply and the typed number are escaped as text. Characters that GBK cannot
// hold become "?" per character (two for the Hangul, one for the emoji). The zero character is
// dropped, and an "&amp;" already in the text is escaped once more.
TEST_F(PollPageTest, HostileRepliesStayText) {
    // Markup and script in every field, characters GBK cannot hold (Hangul,
    // an emoji), a zero character, and a number typed with markup.
    const std::string reply =
        R"({"message":"ok","state":"<b>3</b>","data":[)"
        R"({"time":"<i>t</i>","context":"<script>alert(\"x\")</script>派件中"},)"
        R"({"time":"t2","context":"<a href='http://evil.test/'>链接</a> &amp; 한국 📦"},)"
        R"({"time":"t3","context":"前\u0000后"}]})";
    const std::string page = report("中通", gbk("<b>1</b>"), reply);
    EXPECT_EQ(page,
              gbk("<p><b>中通</b>&nbsp;&nbsp;单号：&lt;b&gt;1&lt;/b&gt;&nbsp;&nbsp;状态：&lt;b&gt;"
                  "3&lt;/b&gt;</p>\r\n"
                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
                  "<tr><th>时间</th><th>地点和跟踪进度</th></tr>\r\n"
                  "<tr><td>&lt;i&gt;t&lt;/i&gt;</td><td>&lt;script&gt;alert(&quot;x&quot;)&lt;/"
                  "script&gt;派件中</td></tr>\r\n"
                  "<tr><td>t2</td><td>&lt;a href=&#39;http://evil.test/&#39;&gt;链接&lt;/a&gt; "
                  "&amp;amp; ?? ?</td></tr>\r\n"
                  "<tr><td>t3</td><td>前后</td></tr>\r\n"
                  "</table>\r\n") +
                  footer);

    const std::string failure = report(
        "中通", "1", R"({"result":false,"returnCode":"<x>","message":"<script>s</script>"})");
    // The failure path escapes the message and the return code just as the history path escapes
    // its fields.
    EXPECT_EQ(failure,
              gbk("<p><b>中通</b>&nbsp;&nbsp;单号：1</p>\r\n<p>查询失败：&lt;script&gt;s&lt;/"
                  "script&gt;（返回码 &lt;x&gt;）</p>\r\n") +
                  footer);
}

} // namespace
} // namespace kesvane
