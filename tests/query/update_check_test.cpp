// The update check against the stand-in publisher site, and the home page.
#include "config/config.h"
#include "config/settings.h"
#include "couriers/addresses.h"
#include "query/query_desk.h"
#include "query/update_check.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/category_log.h"
#include "tools/standin/standin_sites.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "tests/support/browser_helpers.h"

namespace kesvane::testing {

// Takes the place of the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Each URL the catcher is asked to open, in order; the tests read it to see whether anything
    // was opened, and what.
    std::vector<QUrl> opened;

public slots:
    // `QDesktopServices` calls this by its name, `open`, so it has to be a slot: hence Q_OBJECT,
    // and the moc file included at the end.
    void open(const QUrl& url) { opened.push_back(url); }
};

namespace {

class UpdateCheckTest : public MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(start_standin_sites(sites));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        MainWindowFixture::SetUp();
    }

    // Undoes SetUp in reverse: the window goes before the http handler is removed and before the
    // sites stop.
    void TearDown() override {
        MainWindowFixture::TearDown();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        sites.stop();
    }

    void point_publisher_at(int port) {
        env.set("KESVANE_PUBLISHER_SITE_URL", "http://127.0.0.1:" + std::to_string(port));
    }

    // Finds the first visible top-level message box, or gives nullptr if none is showing; a box
    // with no parent is itself a top-level widget, so it is found here.
    static QMessageBox* open_box() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    StandinSites sites;
    UrlCatcher catcher;
};

TEST_F(UpdateCheckTest, RepliesAndTheirOutcomes) {
    const char* const newer = "发现更新，是否访问主页进行下载？";
    const char* const latest = "本软件已是最新版本，不需要更新！";
    const char* const failed = "检查更新失败，请稍后再试！";
    // `flags` is compared as a plain number; the three outcomes expect three different values, one
    // for each text.
    struct Case {
        const char* reply; // nullptr: nothing listens at the site
        const char* text;
        const char* title;
        int flags;
    };
    // The cases expect "1.10" to count as up to date beside "1.3" counting as newer, so the reply
    // is compared as one number, not as dotted parts.
    const Case cases[] = {
        {"1.2", latest, "无更新", 64},          {"1.3", newer, "检查更新", 65},
        {"1.2000000001", latest, "无更新", 64}, {"1.10", latest, "无更新", 64},
        {" 1.3\r\n", newer, "检查更新", 65},    {"1.3.1", newer, "检查更新", 65},
        {"1.3abc", newer, "检查更新", 65},      {"abc", failed, "检查更新", 48},
        {"", failed, "检查更新", 48},           {nullptr, failed, "检查更新", 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply == nullptr ? "no network" : c.reply);
        if (c.reply == nullptr) {
            point_publisher_at(closed_port());
        } else {
            sites.set_version_reply(c.reply);
        }
        // The recorder answers Cancel to each box, so no check opens the home page.
        messages->messages.clear();
        messages->answer_next(false);
        start_update_check();
        ASSERT_TRUE(wait_until([&] { return !messages->messages.empty(); }));
        EXPECT_EQ(messages->messages[0].text, c.text);
        EXPECT_EQ(messages->messages[0].title, c.title);
        EXPECT_EQ(messages->messages[0].flags, c.flags);
    }
    // Whatever the last check still had queued comes now: one box per check.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->messages.size(), 1u);
    EXPECT_TRUE(catcher.opened.empty()); // Cancel opens nothing
}

// `check_for_update` is called directly against the running version "1.2": a number gives a
// verdict, "abc" fails as `parse`, and a closed port fails as `exchange` with a non-empty detail.
TEST_F(UpdateCheckTest, TheCheckGivesItsVerdictOrItsCause) {
    sites.set_version_reply("1.3");
    const Outcome<VersionVerdict> newer =
        check_for_update(version_file_address(read_settings().text), "1.2", {});
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer.value(), VersionVerdict::newer);

    sites.set_version_reply("abc");
    const Outcome<VersionVerdict> no_number =
        check_for_update(version_file_address(read_settings().text), "1.2", {});
    ASSERT_FALSE(no_number);
    EXPECT_EQ(no_number.failure().kind, FailureKind::parse);

    point_publisher_at(closed_port());
    const Outcome<VersionVerdict> unreachable =
        check_for_update(version_file_address(read_settings().text), "1.2", {});
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.failure().kind, FailureKind::exchange);
    EXPECT_FALSE(unreachable.failure().detail.empty());
}

TEST_F(UpdateCheckTest, AnErrorStatusIsAFailedCheck) {
    // The body would mean a newer version; the status says it is no version file.
    QTcpServer site;
    ASSERT_TRUE(site.listen(QHostAddress::LocalHost));
    QObject::connect(&site, &QTcpServer::newConnection, [&site] {
        QTcpSocket* connection = site.nextPendingConnection();
        QObject::connect(connection, &QTcpSocket::readyRead, [connection] {
            connection->readAll();
            connection->write("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\n1.3");
            connection->disconnectFromHost();
        });
    });
    point_publisher_at(site.serverPort());
    start_update_check();
    ASSERT_TRUE(wait_until([&] { return !messages->messages.empty(); }));
    EXPECT_EQ(messages->messages[0].text, "检查更新失败，请稍后再试！");
    // An error status gives the same text and flags as an unreadable reply or no network.
    EXPECT_EQ(messages->messages[0].flags, 48);
}

TEST_F(UpdateCheckTest, OkOnTheUpdateBoxOpensTheHomePage) {
    sites.set_version_reply("1.3");
    messages->answer_next(true);
    start_update_check();
    // The zero wait means the request for this picture must already have been recorded when the
    // home page opened.
    ASSERT_TRUE(wait_until([&] { return !catcher.opened.empty(); }));
    EXPECT_EQ(catcher.opened[0], QUrl(QString::fromStdString(config().publisher_site_url)));
    ASSERT_TRUE(
        sites.wait_for_request("/soft/updata.gif", std::chrono::milliseconds(0)).has_value());
}

TEST_F(UpdateCheckTest, HomePageMenuItemOpensTheHomePage) {
    menu_item(*window, "访问主页(&V)")->trigger();
    // This is checked with no waiting, so the menu item opens the page before `trigger` returns.
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened[0].toString(), QString::fromStdString(sites.base_url()));
}

TEST_F(UpdateCheckTest, StopBeforeTheAnswerShowsNoBox) {
    // A site that takes the request and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    point_publisher_at(silent.serverPort());
    menu_item(*window, "检查更新(&U)")->trigger();
    // The check is known to be waiting only once the silent site has its connection; Stop comes
    // before the site answers.
    ASSERT_TRUE(silent.waitForNewConnection(5000));
    QTcpSocket* connection = silent.nextPendingConnection();
    // The log is opened before Stop so that it catches the line about dropping the answer.
    CategoryLog log("kesvane.net", "debug");
    window->query_desk().stop_query();
    // The answer that comes after Stop is not looked at.
    connection->write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n1.3");
    connection->flush();
    ASSERT_TRUE(log.wait_for("the update check was stopped; its answer is dropped"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(UpdateCheckTest, RealBoxLeavesTheMainWindowWorking) {
    // With the recorder gone, the check shows a real `QMessageBox`.
    messages.reset(); // real boxes from here on
    sites.set_version_reply("1.3");
    number_box()->clear();
    number_box()->setFocus();
    start_update_check();
    ASSERT_TRUE(wait_until([&] { return open_box() != nullptr; }));
    QMessageBox* box = open_box();
    EXPECT_EQ(box->text(), QString::fromUtf8("发现更新，是否访问主页进行下载？"));
    // The box has no parent. The key clicks below reach the number box through the main window, so
    // the box does not block the window.
    EXPECT_EQ(box->parentWidget(), nullptr);

    // Keys go through the window system, where a modal box would stop them.
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3}) {
        QTest::keyClick(window->windowHandle(), key);
    }
    EXPECT_EQ(number_box()->text(), QStringLiteral("123"));

    // Stop ends checks still waiting for the site; this one has answered.
    window->query_desk().stop_query();
    QCoreApplication::processEvents();
    ASSERT_EQ(open_box(), box);

    // The OK button is found by its accept role rather than by its text.
    QAbstractButton* ok = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::AcceptRole) {
            ok = button;
        }
    }
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !catcher.opened.empty(); }));
    EXPECT_EQ(catcher.opened[0], QUrl(QString::fromStdString(sites.base_url())));
}

} // namespace
} // namespace kesvane::testing

#include "update_check_test.moc"
