// The API road end to end: the real pane, the worker, the stand-in API.
#include "app/main_window.h"
#include "app/web_engine_pane.h"
#include "config/config.h"
#include "couriers/report_page.h"
#include "tests/support/browser_window_test.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_run_dir.h"
#include "tests/support/wait.h"
#include "tests/support/window_lookup.h"
#include "text/gbk_codec.h"
#include "tools/standin/standin_sites.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "tests/support/browser_helpers.h"

#include <filesystem>

namespace kesvane::testing {
namespace {

using namespace std::chrono_literals;

// Collects the entries of `folder` whose file name begins with "temp.htm.part"; rfind with a start
// of 0 can only match at position 0, so it works as a starts-with test. The closing test uses it
// to check that no partly written page is left in the temp folder.
std::vector<std::string> staged_pages(const std::filesystem::path& folder) {
    std::vector<std::string> staged;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("temp.htm.part", 0) == 0) {
            staged.push_back(entry.path().string());
        }
    }
    return staged;
}

// Each test starts with the window open, its welcome page loaded and the first courier row both
// ticked and current, so a bare query goes to 中通.
class ApiRoadTest : public BrowserWindowTest {
protected:
    void SetUp() override {
        BrowserWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        open_window();
        // The welcome page, which loads once the browser has come up.
        query_button()->setEnabled(false);
        ASSERT_TRUE(wait_for_load());
        // 中通 ticked and current; automatic saving does not matter here.
        auto* couriers = window->controls().couriers;
        couriers->item(0)->setCheckState(Qt::Checked);
        couriers->setCurrentRow(0);
    }

    // Only types and clicks; the answer comes later, so callers wait for the load themselves.
    void query(const char* number) {
        window->controls().number->setText(QString::fromUtf8(number));
        QTest::mouseClick(query_button(), Qt::LeftButton);
    }
};

TEST_F(ApiRoadTest, ZhongtongQueryShowsTheHistoryWithTheFooter) {
    // Requests logged while the window came up are dropped, so the /api request waited for below
    // is this query's.
    sites.clear_requests();
    query("1234567890");
    // Query stays disabled while the work runs and only comes back with the load.
    ASSERT_FALSE(query_button()->isEnabled());
    ASSERT_TRUE(wait_for_load());

    const auto request = sites.wait_for_request("/api", 5s);
    ASSERT_TRUE(request.has_value());
    // The target must carry the configured key and the fixed parameters in this order, character
    // for character.
    EXPECT_EQ(request->target, "/api?id=" + config().kuaidi100_api_key +
                                   "&com=zhongtong&nu=1234567890&show=2&muti=1&order=desc");
    EXPECT_EQ(request->header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(request->header("Accept"),
              "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
              "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*");
    // The Referer is the full address of the request itself: base address plus target.
    EXPECT_EQ(request->header("Referer"), sites.base_url() + request->target);
    EXPECT_EQ(request->header("Accept-Language"), "zh-cn");

    const std::string page = report_bytes();
    // The page must not begin with the UTF-8 byte-order mark EF BB BF.
    EXPECT_NE(page.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
    const std::string footer = api_report_footer(config());
    // Guards the substr below: with a page shorter than the footer, page.size() - footer.size()
    // wraps to a huge position and substr throws out_of_range instead of failing cleanly.
    ASSERT_GE(page.size(), footer.size());
    EXPECT_EQ(page.substr(page.size() - footer.size()), footer);
    // The search uses the GBK bytes, so a page still in UTF-8 would not match.
    EXPECT_NE(page.find(gbk("已签收")), std::string::npos) << "the reply is GBK now";

    const QString text = page_text(*pane);
    EXPECT_TRUE(text.contains(QString::fromUtf8("已签收"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Powered by Kesvane")));
    // The rendered text may hold one or two blanks before "by 快递100", and both are accepted.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Powered by 快递100")) ||
                text.contains(QString::fromUtf8("Powered  by 快递100")));
}

TEST_F(ApiRoadTest, UnreachableApiGivesTheFooterOnlyPage) {
    // A sites instance started and stopped at once leaves a base address with nothing listening on
    // it.
    StandinSites closed;
    closed.start();
    const std::string dead = closed.base_url();
    closed.stop();
    env.set("KESVANE_KUAIDI100_API_URL", dead);
    query("1234567890");
    ASSERT_TRUE(wait_for_load());
    // With no reply the page is exactly the footer, with no history before it.
    EXPECT_EQ(report_bytes(), api_report_footer(config()));
    EXPECT_TRUE(page_text(*pane).contains(QStringLiteral("Powered by Kesvane")));
}

// Stop pressed before any query and twice after one has finished must leave Query usable and the
// page as it was.
TEST_F(ApiRoadTest, StopWithoutAWorkerIsHarmless) {
    auto* stop = window->controls().stop;
    QTest::mouseClick(stop, Qt::LeftButton);
    query("1234567890");
    ASSERT_TRUE(wait_for_load());
    QTest::mouseClick(stop, Qt::LeftButton);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_TRUE(query_button()->isEnabled());
    EXPECT_NE(report_bytes().find(gbk("已签收")), std::string::npos);
}

TEST_F(ApiRoadTest, TwoQueriesInARowReplaceThePage) {
    query("1234567890");
    ASSERT_TRUE(wait_for_load());
    const std::string first = report_bytes();
    query("ZTO2012031501");
    ASSERT_TRUE(wait_for_load());
    // The load waited for may end before the second page is in the file, so the bytes are polled
    // until they differ from the first page.
    ASSERT_TRUE(wait_until([&] { return report_bytes() != first; }));
    const std::string second = report_bytes();
    // The second number's reply has no 已签收, so finding it would mean the first page is still
    // there.
    EXPECT_EQ(second.find(gbk("已签收")), std::string::npos);
    EXPECT_EQ(second.substr(second.size() - api_report_footer(config()).size()),
              api_report_footer(config()));
}

TEST_F(ApiRoadTest, ClosingTheWindowDuringARequestRemovesThePage) {
    write_file(run_dir->report_file(), "earlier page");
    // The reply is held back 10000, twice the 5000 bound checked after closing, so a close that
    // waited for the reply would fail that check.
    sites.set_api_delay(10000);
    query("1234567890");
    // Waiting until the request has arrived makes the close happen while the exchange is under
    // way.
    ASSERT_TRUE(sites.wait_for_request("/api", 5s).has_value());
    QElapsedTimer timer;
    timer.start();
    window->close();
    EXPECT_LT(timer.elapsed(), 5000) << "the worker is ended, not waited for";
    // Closing mid-request removes the earlier page too, not just the one that was coming.
    EXPECT_FALSE(std::filesystem::exists(run_dir->report_file()));
    EXPECT_TRUE(staged_pages(run_dir->path() / "temp").empty());
}

} // namespace
} // namespace kesvane::testing
