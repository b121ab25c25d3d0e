// The API road with a kuaidi100 enterprise account configured: the real
// pane, the worker and the stand-in's signed query API. Without an account
// the road must stay exactly as it was.
#include "app/main_window.h"
#include "app/web_engine_pane.h"
#include "config/config.h"
#include "couriers/report_page.h"
#include "net/text_cutting.h"
#include "net/web_request.h"
#include "tests/support/browser_window_test.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_run_dir.h"
#include "tests/support/wait.h"
#include "tests/support/window_lookup.h"
#include "text/gbk_codec.h"
#include "tools/standin/poll_api.h"
#include "tools/standin/standin_sites.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "tests/support/browser_helpers.h"

#include <cstdlib>

namespace kesvane::testing {
namespace {

using namespace std::chrono_literals;

// Both variables must be set, and not empty, for the account to count; the cases below leave one
// or both out.
const char* const kAccountVariables[] = {"KESVANE_KUAIDI100_CUSTOMER",
                                         "KESVANE_KUAIDI100_QUERY_KEY"};

class PollRoadTest : public BrowserWindowTest {
protected:
    void SetUp() override {
        BrowserWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Set before the window opens, so the window starts with the account already in place.
        set_account(standin::kPollTestCustomer, standin::kPollTestKey);
        open_window();
        // The welcome page, which loads once the browser has come up.
        query_button()->setEnabled(false);
        ASSERT_TRUE(wait_for_load());
        auto* couriers = window->controls().couriers;
        couriers->item(0)->setCheckState(Qt::Checked); // 中通
        couriers->setCurrentRow(0);
    }

    // A window already up takes the account at once, as after 设置: the
    // fixture has it read its settings again after each change.
    void set_account(const char* customer, const char* key) {
        // Both variables change in one call, so the window rereads its settings once for the pair.
        env.set_all({{kAccountVariables[0], value_or_unset(customer)},
                     {kAccountVariables[1], value_or_unset(key)}});
    }

    void query(const char* number) {
        window->controls().number->setText(QString::fromUtf8(number));
        QTest::mouseClick(query_button(), Qt::LeftButton);
    }

    // The footer, written out from the page's description.
    std::string footer() const {
        // GBK bytes with CR LF between the parts, the sites' base address in both links, two
        // blanks before "by 快递100", ending in </html>.
        return gbk("\r\n<a href=\"" + sites.base_url() +
                   "/\" target=\"_blank\"><font color=\"#0066FF\" size=\"2\">Powered by Kesvane & "
                   "</font>\r\n<a href=\"" +
                   sites.base_url() +
                   "/\" target=\"_blank\"><font color=\"#0066FF\" size=\"2\">Powered  by "
                   "快递100</font>\r\n\r\n</html>");
    }

    bool ends_with_footer(const std::string& page) const {
        const std::string tail = footer();
        // The size check comes first, because substr with a position past the end throws
        // out_of_range.
        return page.size() >= tail.size() && page.substr(page.size() - tail.size()) == tail;
    }
};

// With an account, the query goes to the signed poll path, and the page shows the history as a
// table headed by courier, number and state.
TEST_F(PollRoadTest, HistoryInTheReportPage) {
    sites.clear_requests();
    query("1234567890");
    ASSERT_FALSE(query_button()->isEnabled());
    ASSERT_TRUE(wait_for_load());

    // The body must be exactly this: the customer, the signature in capitals, and the JSON param
    // percent-encoded.
    const auto request = sites.wait_for_request("/poll/query.do", 2s);
    ASSERT_TRUE(request.has_value());
    // printf '%s' '{"com":"zhongtong","num":"1234567890"}kesvaneStandinKey'
    //             'D7C5A3E1F9B8402C6E4A2B0D8F6C4A21' | md5sum  (one line)
    EXPECT_EQ(request->body,
              "customer=D7C5A3E1F9B8402C6E4A2B0D8F6C4A21&sign=C86BE94146A85FC88775269C2385D41A"
              "&param=%7B%22com%22%3A%22zhongtong%22%2C%22num%22%3A%221234567890%22%7D");
    // A wait of 0ms only looks at what is already logged: the plain /api path must not have been
    // asked at all.
    EXPECT_FALSE(sites.wait_for_request("/api", 0ms).has_value()) << "the plain API is not asked";

    const std::string page = report_bytes();
    // rfind from position 0 can only match at the start, so this checks the page begins with the
    // heading and the first history row.
    EXPECT_EQ(
        page.rfind(gbk("<p><b>中通</b>&nbsp;&nbsp;单号：1234567890&nbsp;&nbsp;状态：签收</p>\r\n"
                       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
                       "<tr><th>时间</th><th>地点和跟踪进度</th></tr>\r\n"
                       "<tr><td>2012-03-18 10:20:31</td><td>【上海市】快件已签收"),
                   0),
        0u);
    EXPECT_TRUE(ends_with_footer(page));
    // The query key goes only into the signature and must never show in the page.
    EXPECT_EQ(page.find(standin::kPollTestKey), std::string::npos);

    const QString text = page_text(*pane);
    EXPECT_TRUE(text.contains(QString::fromUtf8("地点和跟踪进度"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("快件已签收")));
    EXPECT_TRUE(text.contains(QStringLiteral("Powered by Kesvane")));
    EXPECT_TRUE(messages->messages.empty());
}

// The reply for HOSTILE holds markup, characters GBK cannot encode and a zero character; the page
// must hold all of it as escaped text, never as elements.
TEST_F(PollRoadTest, HostileContextsAreShownAsText) {
    query("HOSTILE");
    ASSERT_TRUE(wait_for_load());
    const std::string page = report_bytes();
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<a href=\"http://evil"), std::string::npos);
    // Characters GBK cannot hold each turn into ?, so the cell keeps its length in marks rather
    // than its content.
    EXPECT_NE(page.find(gbk("<td>?? ? 已到达</td>")), std::string::npos)
        << "what GBK cannot hold becomes ?";
    EXPECT_NE(page.find(gbk("<td>前后</td>")), std::string::npos) << "a zero character is dropped";
    EXPECT_TRUE(ends_with_footer(page));

    const QString text = page_text(*pane);
    // The rendered text shows the script tag literally, which is only possible if it was escaped
    // in the page.
    EXPECT_TRUE(text.contains(QString::fromUtf8("<script>alert(\"x\")</script>派件中")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QString::fromUtf8("<a href=\"http://evil.test/\">链接</a> &amp; 'single'")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("状态：派件")));
    EXPECT_TRUE(messages->messages.empty());
}

// Each failure puts one line of Chinese text in the page, above the usual footer, with no message
// box.
TEST_F(PollRoadTest, FailuresAreSaidInThePage) {
    struct Case {
        const char* what;
        const char* number;
        bool unreachable;
        const char* line;
    };
    const Case cases[] = {
        {"failure reply", "FAIL601", false, "查询失败：POLL:KEY已过期或账户余额不足（返回码 601）"},
        {"no such parcel", "00000", false, "查询失败：查询无结果，请隔段时间再查（返回码 500）"},
        {"not JSON", "NOTJSON", false, "快递100查询服务的回复无法识别，请稍后再查。"},
        {"unreachable", "1234567890", true, "无法连接快递100查询服务，请检查网络后再查。"},
    };
    // closed_port gives a port with nothing listening, which stands for an unreachable service.
    const std::string dead = "http://127.0.0.1:" + std::to_string(closed_port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.set("KESVANE_KUAIDI100_POLL_URL", c.unreachable ? dead : sites.base_url());
        // Cases follow one another in one window, so each waits until the file differs from what
        // the previous case left.
        const std::string before = report_bytes();
        query(c.number);
        ASSERT_TRUE(wait_for_load());
        ASSERT_TRUE(wait_until([&] { return report_bytes() != before; }));
        const std::string page = report_bytes();
        EXPECT_NE(page.find(gbk(std::string("<p>") + c.line + "</p>\r\n")), std::string::npos);
        EXPECT_TRUE(ends_with_footer(page));
        // The view may show the new page a little after the file is written, so its text is
        // polled.
        EXPECT_TRUE(
            wait_until([&] { return page_text(*pane).contains(QString::fromUtf8(c.line)); }));
    }
    // Checked once after all four cases, so no failure in any case may have raised a box.
    EXPECT_TRUE(messages->messages.empty()) << "no box interrupts the user";
}

// A missing customer, a missing key or two empty values must all fall back to the plain /api road,
// with a page byte for byte as without an account.
TEST_F(PollRoadTest, WithoutACompleteAccountTheApiRoadIsUnchanged) {
    struct Case {
        const char* what;
        const char* customer;
        const char* key;
    };
    const Case cases[] = {{"no account", nullptr, nullptr},
                          {"customer only", standin::kPollTestCustomer, nullptr},
                          {"key only", nullptr, standin::kPollTestKey},
                          {"empty values", "", ""}};
    const std::string target = "/api?id=" + config().kuaidi100_api_key +
                               "&com=zhongtong&nu=1234567890&show=2&muti=1&order=desc";
    // The expected page is built from the same /api reply fetched directly, turned from UTF-8 into
    // local bytes, plus the footer, so the reply itself is not written into the test.
    const std::string expected =
        utf8_to_local(body_of(web_request(sites.base_url() + target))) + footer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_account(c.customer, c.key);
        // The known earlier page lets the wait below tell this case's page from the previous one.
        write_file(run_dir->report_file(), "earlier page");
        sites.clear_requests();
        query("1234567890");
        ASSERT_TRUE(wait_for_load());
        ASSERT_TRUE(wait_until([&] { return report_bytes() != "earlier page"; }));
        const auto request = sites.wait_for_request("/api", 2s);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->target, target);
        EXPECT_EQ(report_bytes(), expected);
        // Every logged request is checked, so even a poll request made alongside the /api one
        // fails the case.
        for (const auto& logged : sites.requests()) {
            EXPECT_NE(logged.path(), "/poll/query.do");
        }
    }
}

} // namespace
} // namespace kesvane::testing
