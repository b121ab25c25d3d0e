// The three query roads against odd numbers, slow and hostile sites: a newer
// query always wins, numbers reach the servers as typed, report pages run
// nothing, and a China Post post never holds the program. The real browser
// pane, the main window, the stand-in sites and scripted servers.
#include "app/main_window.h"
#include "app/web_engine_pane.h"
#include "config/config.h"
#include "couriers/report_page.h"
#include "query/query_desk.h"
#include "query/update_check.h"
#include "tests/net/raw_http_server.h"
#include "tests/support/browser_window_test.h"
#include "tests/support/category_log.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_run_dir.h"
#include "tests/support/wait.h"
#include "tests/support/window_lookup.h"
#include "text/gbk_codec.h"
#include "tools/standin/poll_api.h"
#include "tools/standin/standin_sites.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "tests/support/browser_helpers.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>

namespace kesvane::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kZhongtong = 0;
constexpr int kSto = 2;
constexpr int kShunfeng = 6;
constexpr int kChinaPost = 22;

class QueryRoadsTest : public BrowserWindowTest {
protected:
    void SetUp() override {
        BrowserWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        open_window();
        QObject::connect(pane, &ResultPane::downloadComplete, [this] { ++loads; });
        ASSERT_TRUE(wait_until([&] { return loads > 0; }, 15000)); // the welcome page
        sites.clear_requests();
    }

    QLineEdit* number_box() const { return window->controls().number; }
    QLineEdit* captcha_box() const { return window->controls().captcha; }
    QListWidget* couriers() const { return window->controls().couriers; }
    // Waits until the page of the query just started has loaded.
    bool wait_for_page(int loads_before, const QString& scheme) const {
        return wait_until(
            [&] { return loads > loads_before && pane->view()->url().scheme() == scheme; }, 15000);
    }

    // Only `index` ticked, and current.
    void choose(int index) const {
        for (int i = 0; i < couriers()->count(); ++i) {
            couriers()->item(i)->setCheckState(i == index ? Qt::Checked : Qt::Unchecked);
        }
        couriers()->setCurrentRow(index);
    }

    void type_number(const char* utf8) const { number_box()->setText(QString::fromUtf8(utf8)); }

    void press_query() const { QTest::mouseClick(query_button(), Qt::LeftButton); }
    void menu_query() const { menu_item(*window, "查询(&C)")->trigger(); }

    // A fresh China Post captcha, typed into its box.
    void type_captcha() {
        window->controls().captcha_picture->clear();
        QTest::mouseClick(window->controls().refresh_captcha, Qt::LeftButton);
        ASSERT_TRUE(wait_until(
            [&] { return !window->controls().captcha_picture->pixmap().isNull(); }, 5000));
        captcha_box()->setText(QString::fromStdString(sites.last_captcha_code()));
    }

    QString page_text() const { return testing::page_text(*pane); }

    void point_site_at(const char* name, const std::string& url) { env.set(name, url); }

    int loads = 0;
};

const QString kHttp = QStringLiteral("http");
const QString kLocal = QStringLiteral("kesvane-page");

// --- a stale or stopped query never shows its page ----------------------------

// Pages the API road writes beside the report page before showing one.
std::vector<std::string> staged_pages(const std::filesystem::path& folder) {
    std::vector<std::string> staged;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("temp.htm.part")) {
            staged.push_back(entry.path().string());
        }
    }
    return staged;
}

const std::string kNewerApiNumber = "ZTO2012031501";

// Every road a slow query can take, against everything that can end it or
// overtake it. The stand-in holds the older answer back until the newer
// query's page is in (or Stop has come), then lets it go; the road's own log
// line says when the answer has been dropped, and from then on nothing of the
// older query may reach the page or the pane.
TEST_F(QueryRoadsTest, AStaleOrStoppedQueryNeverShowsItsPage) {
    struct Older {
        const char* road;
        const char* number;
        const char* request;  // the path the stand-in logs for it
        const char* log_name; // how the road names its query in the log
        bool account;
        // What the page of a newer API query shows on this road, if checked.
        const char* newer_api_mark;
        std::function<void()> start; // the number typed, the query asked
    };
    const Older olders[] = {
        {"API road", "1234567890", "/api", "the API query", false, nullptr,
         [&] {
             choose(kZhongtong);
             type_number("1234567890");
             press_query();
         }},
        {"account road", "1234567890", "/poll/query.do", "the API query", true, "状态：在途",
         [&] {
             choose(kZhongtong);
             type_number("1234567890");
             press_query();
         }},
        {"China Post", "EA123456789CN", "/queryMail.do", "the China Post query", false, nullptr,
         [&] {
             choose(kChinaPost);
             type_captcha();
             type_number("EA123456789CN");
             press_query();
         }},
    };

    // A newer query comes from the menu: Query is disabled while the older
    // one runs.
    auto newer_query = [&](int courier, const char* number, const QString& scheme) {
        choose(courier);
        if (courier == kChinaPost) {
            type_captcha();
        }
        type_number(number);
        const int before = loads;
        menu_query();
        ASSERT_TRUE(wait_for_page(before, scheme));
    };
    auto stop = [&] {
        QTest::mouseClick(window->controls().stop, Qt::LeftButton);
        EXPECT_TRUE(query_button()->isEnabled()) << "Stop gives Query back at once";
    };
    struct Interrupter {
        const char* what;
        const char* newer; // the newer page's number; nullptr: the pane keeps its page
        std::function<void()> run;
    };
    const Interrupter interrupters[] = {
        {"Stop", nullptr, stop},
        {"an API query from the menu", kNewerApiNumber.c_str(),
         [&] { newer_query(kZhongtong, kNewerApiNumber.c_str(), kLocal); }},
        {"a page query from the menu", "268123456789",
         [&] { newer_query(kSto, "268123456789", kHttp); }},
        {"a China Post query from the menu", "EA987654321CN",
         [&] { newer_query(kChinaPost, "EA987654321CN", kLocal); }},
        // The update check takes worker_slot; Stop ends it and the query.
        {"Stop that ends an update check, then an API query", kNewerApiNumber.c_str(),
         [&] {
             start_update_check();
             stop();
             choose(kZhongtong);
             type_number(kNewerApiNumber.c_str());
             const int before = loads;
             press_query();
             ASSERT_TRUE(wait_for_page(before, kLocal));
         }},
    };

    for (const Older& older : olders) {
        for (const Interrupter& interrupter : interrupters) {
            SCOPED_TRACE(std::string(older.road) + ", ended by " + interrupter.what);
            env.set_all({{"KESVANE_KUAIDI100_CUSTOMER",
                          value_or_unset(older.account ? standin::kPollTestCustomer : nullptr)},
                         {"KESVANE_KUAIDI100_QUERY_KEY",
                          value_or_unset(older.account ? standin::kPollTestKey : nullptr)}});
            write_file(run_dir->report_file(), "earlier page");
            sites.clear_requests();
            CategoryLog log("kesvane.net", "debug");

            sites.hold_answers_to(older.number);
            older.start();
            ASSERT_TRUE(sites.wait_for_request(older.request, 30s).has_value());
            ASSERT_FALSE(query_button()->isEnabled());

            interrupter.run();
            ASSERT_FALSE(HasFatalFailure());
            const std::string page = report_bytes();
            const QUrl shown = pane->view()->url();
            if (interrupter.newer != nullptr) {
                EXPECT_TRUE(page_text().contains(QString::fromUtf8(interrupter.newer)));
            } else {
                EXPECT_EQ(page, "earlier page");
            }
            if (older.newer_api_mark != nullptr && interrupter.newer != nullptr &&
                interrupter.newer == kNewerApiNumber) {
                EXPECT_NE(page.find(gbk(older.newer_api_mark)), std::string::npos);
            }

            sites.release_answers();
            auto dropped = [&] {
                for (const std::string& line : log.lines_with(" is dropped")) {
                    if (line.starts_with(older.log_name)) {
                        return true;
                    }
                }
                return false;
            };
            // An older answer that is shown after all ends the wait too, so
            // that the checks below say what it changed.
            ASSERT_TRUE(wait_until(
                [&] { return dropped() || report_bytes() != page || pane->view()->url() != shown; },
                30000))
                << "the older answer was neither dropped nor shown";
            QCoreApplication::processEvents();
            EXPECT_EQ(report_bytes(), page);
            EXPECT_EQ(pane->view()->url(), shown);
            EXPECT_FALSE(page_text().contains(QString::fromUtf8(older.number)));
            EXPECT_EQ(report_bytes().find(older.number), std::string::npos);
            EXPECT_TRUE(staged_pages(run_dir->path() / "temp").empty());
            if (interrupter.newer != nullptr) {
                EXPECT_TRUE(page_text().contains(QString::fromUtf8(interrupter.newer)));
            }
            ASSERT_TRUE(wait_until([&] { return query_button()->isEnabled(); }));
        }
    }
}

// --- numbers go into addresses as typed --------------------------------------

struct OddNumber {
    const char* typed; // UTF-8, as in the number box
    std::string api;   // after "nu=" on the program's own request line
    std::string pane;  // after "wen=" / "postid=" as the browser sent it
    std::string form;  // after "mailCode=" in the China Post form body
};

const OddNumber kOddNumbers[] = {
    {"A#B", "A%23B", "A%23B", "A#B"},
    {"A B#C", "A%20B%23C", "A%20B%23C", "A B#C"},
    // A URL parser reads "%41" as "A"; the pane's address says "%" instead,
    // so that the site still decodes the typed text.
    {"A%41", "A%41", "A%2541", "A%41"},
    {"查询", "\xB2\xE9\xD1\xAF", "%B2%E9%D1%AF", "查询"},
    {"1&2", "1&2", "1&2", "1&2"},
};

TEST_F(QueryRoadsTest, OddNumbersReachEveryRoadAsTyped) {
    for (const OddNumber& odd : kOddNumbers) {
        SCOPED_TRACE(odd.typed);

        sites.clear_requests();
        choose(kZhongtong);
        type_number(odd.typed);
        int before = loads;
        press_query();
        const auto api = sites.wait_for_request("/api", 5s);
        ASSERT_TRUE(api.has_value());
        EXPECT_EQ(api->target, "/api?id=" + config().kuaidi100_api_key +
                                   "&com=zhongtong&nu=" + odd.api + "&show=2&muti=1&order=desc");
        ASSERT_TRUE(wait_for_page(before, kLocal));

        sites.clear_requests();
        choose(kSto);
        type_number(odd.typed);
        before = loads;
        press_query();
        // The browser's request needs the event loop: wait for the page first.
        ASSERT_TRUE(wait_for_page(before, kHttp));
        const auto sto = sites.wait_for_request("/result.aspx", 0ms);
        ASSERT_TRUE(sto.has_value());
        EXPECT_EQ(sto->target, "/result.aspx?wen=" + odd.pane);

        sites.clear_requests();
        choose(kShunfeng);
        type_number(odd.typed);
        before = loads;
        press_query();
        ASSERT_TRUE(wait_for_page(before, kHttp));
        const auto sf = sites.wait_for_request("/wap_result.jsp", 0ms);
        ASSERT_TRUE(sf.has_value());
        EXPECT_EQ(sf->target, "/wap_result.jsp?rand=36739&id=shunfeng&fromWeb=null&sessionid=" +
                                  config().kuaidi100_sessionid + "&postid=" + odd.pane +
                                  "&sub=%E6%9F%A5%E8%AF%A2");

        choose(kChinaPost);
        type_captcha();
        sites.clear_requests();
        type_number(odd.typed);
        before = loads;
        press_query();
        const auto form = sites.wait_for_request("/queryMail.do", 5s);
        ASSERT_TRUE(form.has_value());
        EXPECT_EQ(form->body, std::string("action=getBatchMailTrace&isin=1&mailCode=") + odd.form +
                                  "&code=" + sites.last_captcha_code());
        ASSERT_TRUE(wait_for_page(before, kLocal));
    }
}

// --- report pages are confined ----------------------------------------------

TEST_F(QueryRoadsTest, ScriptInAReplyRunsNowhereButOnCourierPages) {
    RawHttpServer hostile(
        [](const RecordedRequest&) { return ScriptedReply{reply_text("200 OK", "")}; });
    const std::string leak = hostile.url("/leak");
    const std::string script = "<script>document.title='scripted';fetch('" + leak +
                               "?fetch');"
                               "new WebSocket('" +
                               "ws://127.0.0.1:" + std::to_string(hostile.port()) +
                               "/socket');document.title += location.href;</script>";
    const std::string reply = "<html><head><title>plain</title>" + script +
                              "<meta http-equiv=\"refresh\" content=\"0;url=" + leak +
                              "?refresh\"><link rel=\"stylesheet\" href=\"" + leak +
                              "?style\">"
                              "</head><body><p style=\"color:red\">history</p>"
                              "<img src=\"" +
                              leak + "?picture\"><iframe src=\"" + leak +
                              "?frame\"></iframe></body></html>";
    RawHttpServer api([&](const RecordedRequest& request) {
        if (request.request_line().find(" /api?") != std::string::npos) {
            return ScriptedReply{reply_text("200 OK", reply)};
        }
        return ScriptedReply{reply_text("200 OK", "<html><head><title>courier</title></head>"
                                                  "<body>" +
                                                      script + "</body></html>")};
    });
    point_site_at("KESVANE_KUAIDI100_API_URL", api.url(""));

    choose(kZhongtong);
    type_number("1234567890");
    CategoryLog log("kesvane.pane", "debug");
    const int before = loads;
    press_query();
    ASSERT_TRUE(wait_for_page(before, kLocal));
    // The refresh tag is the page's last move, after its script and its
    // pictures, frames and style sheets have had their chance.
    ASSERT_TRUE(log.wait_for("a report page may not go on to"));
    EXPECT_EQ(pane->view()->title(), QStringLiteral("plain"));
    EXPECT_TRUE(page_text().contains(QStringLiteral("history")));
    EXPECT_TRUE(page_text().contains(QStringLiteral("Powered by Kesvane")));
    EXPECT_TRUE(hostile.requests().empty()) << hostile.requests().front().request_line();
    EXPECT_NE(report_bytes().find(script), std::string::npos) << "the file keeps its bytes";

    // A courier page from the network runs its script as before.
    pane->navigate(api.url("/courier"));
    ASSERT_TRUE(
        wait_until([&] { return pane->view()->title().startsWith(QStringLiteral("scripted")); }));
}

// --- the China Post post cannot hold the program ------------------------------

// A China Post site whose form answer trickles in a byte at a time.
class TricklingChinaPost {
public:
    TricklingChinaPost()
        : server_([](const RecordedRequest& request) {
              if (request.request_line().starts_with("POST ")) {
                  return ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" +
                                           std::string(99000, 'x'),
                                       true, std::chrono::milliseconds(200)};
              }
              return ScriptedReply{reply_text("200 OK", "")}; // no picture
          }) {}

    std::string url() const { return server_.url(""); }
    bool posted() const {
        for (const RecordedRequest& request : server_.requests()) {
            if (request.request_line().starts_with("POST ")) {
                return true;
            }
        }
        return false;
    }

private:
    RawHttpServer server_;
};

TEST_F(QueryRoadsTest, ClosingTheWindowEndsATricklingPost) {
    write_file(run_dir->report_file(), "earlier page");
    TricklingChinaPost site;
    point_site_at("KESVANE_CHINA_POST_SITE_URL", site.url());
    choose(kChinaPost);
    captcha_box()->setText(QStringLiteral("ABCD"));
    type_number("EA123456789CN");

    press_query();
    ASSERT_TRUE(wait_until([&] { return site.posted(); }, 5000));
    const QCursor* cursor = QGuiApplication::overrideCursor();
    const bool busy_pointer = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    EXPECT_EQ(report_bytes(), "earlier page");
    // How soon is bench_shutdown's to measure; here only that it ends.
    QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
    ASSERT_TRUE(wait_until([&] { return !window->isVisible(); }, 30000));

    EXPECT_TRUE(busy_pointer);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The shutdown waited for the post to end and then deleted the page;
    // the abandoned post wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(run_dir->report_file()));
}

TEST_F(QueryRoadsTest, TricklingPostEndsAtTheDeadline) {
    TricklingChinaPost site;
    point_site_at("KESVANE_CHINA_POST_SITE_URL", site.url());
    window->query_desk().china_post().limits.deadline = std::chrono::milliseconds(1500);
    choose(kChinaPost);
    captcha_box()->setText(QStringLiteral("ABCD"));
    type_number("EA123456789CN");

    QElapsedTimer clock;
    clock.start();
    press_query();
    // An unfinished reply counts as no reply: header and footer only.
    ASSERT_TRUE(wait_for_page(0, kLocal));
    const qint64 took = clock.elapsed();
    std::cout << "the trickling post ended after " << took << " ms\n";
    EXPECT_GE(took, 1400);
    EXPECT_LT(took, 5000);
    EXPECT_EQ(report_bytes().find("xxx"), std::string::npos);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace kesvane::testing
