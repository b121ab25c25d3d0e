// The real browser pane against the stand-in sites.
#include "app/main_window.h"
#include "app/web_engine_pane.h"
#include "config/config.h"
#include "tests/support/browser_window_test.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_run_dir.h"
#include "tests/support/wait.h"
#include "text/gbk_codec.h"
#include "text/qt_text.h"
#include "tools/standin/standin_sites.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "tests/support/browser_helpers.h"

#include <csignal>
#include <filesystem>

namespace kesvane::testing {
namespace {

// Unlike the API fixtures, nothing is opened in advance: each test opens the window itself, some
// before the browser exists.
class BrowserPaneTest : public BrowserWindowTest {
protected:
    // 申通 ticked and current, `number` typed, Query pressed.
    void query_sto(const char* number) {
        // Row 2 is 申通; it is ticked and made current, because a query uses the current row.
        auto* couriers = window->controls().couriers;
        couriers->item(2)->setCheckState(Qt::Checked);
        couriers->setCurrentRow(2);
        window->controls().number->setText(QString::fromUtf8(number));
        QTest::mouseClick(query_button(), Qt::LeftButton);
    }
};

TEST_F(BrowserPaneTest, WelcomePageLoadsAtStartAndGivesQueryBack) {
    open_window();
    // Query comes back with the welcome page's load, so it is disabled first to have something to
    // wait on.
    query_button()->setEnabled(false);
    ASSERT_TRUE(wait_for_load());
    EXPECT_TRUE(
        sites.wait_for_request("/soft/welcome.html", std::chrono::milliseconds(10000)).has_value());
    EXPECT_TRUE(page_text(*pane).contains(QStringLiteral("Kesvane")));
}

// The requests for one path the stand-in sites have received so far.
size_t requests_for(const StandinSites& sites, const std::string& path) {
    // Counts the logged requests whose path matches exactly; a path with a query string after it
    // is compared by path only.
    size_t count = 0;
    for (const LoggedRequest& request : sites.requests()) {
        count += request.path() == path ? 1 : 0;
    }
    return count;
}

TEST_F(BrowserPaneTest, WelcomePageIsRequestedOnceWhenTheBrowserComesUp) {
    open_window();
    // The window is built and shown; the browser comes only after its first
    // frame, so nothing of the engine exists yet.
    ASSERT_EQ(pane->view(), nullptr);
    query_button()->setEnabled(false);
    ASSERT_TRUE(wait_until([&] { return pane->view() != nullptr; }));
    ASSERT_TRUE(wait_for_load());
    ASSERT_TRUE(
        sites.wait_for_request("/soft/welcome.html", std::chrono::milliseconds(10000)).has_value());
    // A predicate that is never true makes this a 500 ms pause with events running, giving a
    // second welcome request time to show up before counting.
    wait_until([] { return false; }, 500);
    EXPECT_EQ(requests_for(sites, "/soft/welcome.html"), 1u);
    // Once made, the view sits inside the pane's place in the window.
    EXPECT_EQ(pane->view()->parentWidget(), window->controls().pane_place);
}

TEST_F(BrowserPaneTest, PaneAreaIsWhiteBeforeTheBrowserExists) {
    open_window();
    ASSERT_EQ(pane->view(), nullptr);
    auto* area = window->controls().pane_place;
    // Three pixels are sampled, top-left, centre and bottom-right, and each must be white while no
    // browser exists.
    const QImage shot = area->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    for (const QPoint at : {QPoint(0, 0), QPoint(shot.width() / 2, shot.height() / 2),
                            QPoint(shot.width() - 1, shot.height() - 1)}) {
        EXPECT_EQ(QColor(shot.pixel(at)), QColor(Qt::white)) << at.x() << "," << at.y();
    }
}

TEST_F(BrowserPaneTest, KeysAndQueryBeforeTheBrowserExistsAreKept) {
    open_window();
    ASSERT_EQ(pane->view(), nullptr);
    auto* number = window->controls().number;
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("268123456789"));
    auto* couriers = window->controls().couriers;
    couriers->item(2)->setCheckState(Qt::Checked);
    couriers->setCurrentRow(2);
    // Typed keys and the ticked courier are kept, and Query is pressed before any view exists.
    QTest::mouseClick(query_button(), Qt::LeftButton);
    // Still no view after the click: the query is held until the browser is there.
    ASSERT_EQ(pane->view(), nullptr);
    ASSERT_FALSE(query_button()->isEnabled());

    // The query's page is the last navigation asked for: it is the one shown
    // once the browser is there, in place of the welcome page.
    ASSERT_TRUE(wait_for_load());
    ASSERT_NE(pane->view(), nullptr);
    EXPECT_EQ(pane->view()->url().path(), QStringLiteral("/result.aspx"));
    const QString text = page_text(*pane);
    EXPECT_TRUE(text.contains(QStringLiteral("268123456789"))) << text.toStdString();
    EXPECT_EQ(number->text(), QStringLiteral("268123456789"));
    // Only one result request was made: the held query was not sent twice.
    EXPECT_EQ(requests_for(sites, "/result.aspx"), 1u);
}

// Stop before the browser exists cancels the welcome page that was waiting: it is never requested
// and the view starts on an empty address, yet Query comes back.
TEST_F(BrowserPaneTest, StopBeforeTheBrowserExistsCancelsTheWaitingPage) {
    open_window();
    ASSERT_EQ(pane->view(), nullptr);
    query_button()->setEnabled(false);
    QTest::mouseClick(window->controls().stop, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return pane->view() != nullptr; }));
    // The 500 ms pause gives a late welcome request time to arrive before the count of zero is
    // checked.
    wait_until([] { return false; }, 500);
    EXPECT_TRUE(query_button()->isEnabled());
    EXPECT_EQ(requests_for(sites, "/soft/welcome.html"), 0u);
    EXPECT_TRUE(pane->view()->url().isEmpty()) << pane->view()->url().toString().toStdString();
}

TEST_F(BrowserPaneTest, PrintMenusBeforeTheBrowserExistsDoNothing) {
    open_window();
    ASSERT_EQ(pane->view(), nullptr);
    // Each would open a modal dialog and hang the test if it did anything.
    for (const char* item : {"打印(&P)", "打印预览(&V)", "页面设置(&U)"}) {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->property("kesvane_text").toString() == QString::fromUtf8(item) &&
                action->menu() == nullptr) {
                action->trigger();
            }
        }
    }
    // No modal dialog may be open afterwards, and the welcome page must still load.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(wait_for_load());
}

TEST_F(BrowserPaneTest, StoQueryShowsTheStoPage) {
    open_window();
    ASSERT_TRUE(wait_for_load());
    query_sto("268123456789");
    ASSERT_FALSE(query_button()->isEnabled());
    ASSERT_TRUE(wait_for_load());
    EXPECT_EQ(pane->view()->url().path(), QStringLiteral("/result.aspx"));
    const QString text = page_text(*pane);
    EXPECT_TRUE(text.contains(QStringLiteral("268123456789"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("申通"))) << text.toStdString();
}

TEST_F(BrowserPaneTest, AKilledRendererIsReplacedByOneReload) {
    open_window();
    ASSERT_TRUE(wait_for_load());
    query_sto("268123456789");
    ASSERT_TRUE(wait_for_load());
    ASSERT_EQ(requests_for(sites, "/result.aspx"), 1u);

    // The renderer's process id is 0 when no renderer runs, hence the check before killing it.
    const qint64 renderer = pane->view()->page()->renderProcessPid();
    ASSERT_GT(renderer, 0);
    ::kill(static_cast<pid_t>(renderer), SIGKILL);
    // Recovery is seen as a second result request, within 15 s; the text check after it confirms
    // the page is shown again.
    ASSERT_TRUE(wait_until([&] { return requests_for(sites, "/result.aspx") == 2u; }, 15000))
        << "the page was not loaded again";
    ASSERT_TRUE(wait_until(
        [&] { return page_text(*pane).contains(QStringLiteral("268123456789")); }, 15000));
}

TEST_F(BrowserPaneTest, FailedLoadStillGivesQueryBack) {
    // The 申通 query address is a port with nothing listening, so the load fails.
    env.set("KESVANE_STO_QUERY_URL", "http://127.0.0.1:" + std::to_string(closed_port()));
    open_window();
    ASSERT_TRUE(wait_for_load());
    auto* couriers = window->controls().couriers;
    couriers->item(2)->setCheckState(Qt::Checked);
    couriers->setCurrentRow(2);
    window->controls().number->setText(QStringLiteral("1"));
    QTest::mouseClick(query_button(), Qt::LeftButton);
    // EXPECT rather than ASSERT: the test's point is that even a failed load gives Query back.
    EXPECT_TRUE(wait_for_load());
}

// The value of an environment variable when this process was started; empty
// when it was not set.
std::string started_with(const QByteArray& name) {
    // /proc/self/environ holds the environment as the process got it at start, unchanged by later
    // setenv calls, while qgetenv gives the current one.
    QFile environ_file(QStringLiteral("/proc/self/environ"));
    if (!environ_file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read /proc/self/environ";
        return {};
    }
    for (const QByteArray& entry : environ_file.readAll().split('\0')) {
        // Matching name plus '=' keeps a longer name sharing the prefix from matching; mid then
        // skips the name and the '='.
        if (entry.startsWith(name + '=')) {
            return entry.mid(name.size() + 1).toStdString();
        }
    }
    return {};
}

// The browser starts Chromium in Chinese through Qt WebEngine's switches
// variable; programs started from the program afterwards (the desktop's
// browser for a link) must see the variable as the program got it.
TEST_F(BrowserPaneTest, ChromiumSwitchesVariableIsAsTheProgramGotIt) {
    open_window();
    // Query comes back once the browser has loaded its first page.
    query_button()->setEnabled(false);
    ASSERT_TRUE(wait_for_load());
    ASSERT_NE(pane->view(), nullptr);
    // Equal values mean any change made to start the browser was undone before anything else could
    // inherit it.
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString(),
              started_with("QTWEBENGINE_CHROMIUM_FLAGS"));
}

TEST_F(BrowserPaneTest, ShortGbkPageWithoutCharsetShowsItsChinese) {
    open_window();
    ASSERT_TRUE(wait_for_load());
    const std::string path = run_dir->report_file();
    // GBK bytes with no charset declared anywhere in the page; the text must still come out as the
    // Chinese written.
    write_file(path, gbk("<p>中通快递 已签收</p>"));
    query_button()->setEnabled(false);
    pane->navigate(path);
    ASSERT_TRUE(wait_for_load());
    EXPECT_EQ(page_text(*pane), QString::fromUtf8("中通快递 已签收"));
}

TEST_F(BrowserPaneTest, LocalPageCannotReadOtherLocalFiles) {
    open_window();
    ASSERT_TRUE(wait_for_load());
    const std::string secret = (run_dir->path() / "secret.txt").string();
    write_file(secret, "SECRET-CONTENT");
    const std::string path = run_dir->report_file();
    write_file(path, "<iframe src=\"file://" + secret +
                         "\"></iframe><iframe src=\"kesvane-page:" + secret + "\"></iframe>ok");
    query_button()->setEnabled(false);
    pane->navigate(path);
    ASSERT_TRUE(wait_for_load());
    QString frames;
    bool done = false;
    // Reading a frame from another origin throws, and a frame with no document gives null; both
    // report 'blocked', so only a readable frame can return the secret.
    pane->view()->page()->runJavaScript(
        QStringLiteral("Array.from(document.querySelectorAll('iframe')).map(f => { try { return "
                       "f.contentDocument ? f.contentDocument.body.innerText : 'blocked'; } catch "
                       "(e) { return 'blocked'; } }).join('|')"),
        [&](const QVariant& value) {
            frames = value.toString();
            done = true;
        });
    // runJavaScript answers later through its callback, so the test waits on the flag the callback
    // sets.
    ASSERT_TRUE(wait_until([&] { return done; }));
    EXPECT_FALSE(frames.contains(QStringLiteral("SECRET-CONTENT"))) << frames.toStdString();
}

TEST_F(BrowserPaneTest, ShownPagePrintsIntoAPdfWithItsText) {
    open_window();
    ASSERT_TRUE(wait_for_load());
    const std::string path = run_dir->report_file();
    write_file(path, gbk("<h1>Kesvane report</h1><p>韵达 派送中</p>"));
    query_button()->setEnabled(false);
    pane->navigate(path);
    ASSERT_TRUE(wait_for_load());

    const QString pdf = QString::fromStdString((run_dir->path() / "page.pdf").string());
    bool printed = false;
    bool ok = false;
    // The connection has no context object and captures locals by reference; the test waits for
    // the signal before they go.
    QObject::connect(pane, &WebEnginePane::pdfPrinted, [&](bool result) {
        printed = true;
        ok = result;
    });
    pane->print_to_pdf(pdf);
    ASSERT_TRUE(wait_until([&] { return printed; }, 15000));
    ASSERT_TRUE(ok);
    QProcess pdftotext;
    // pdftotext, which must be on PATH, writes the PDF's text to its standard output through the
    // "-" argument.
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(10000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Kesvane report"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("韵达"))) << text.toStdString();
}

TEST_F(BrowserPaneTest, PaneCommandsDoNothingBeforeADocumentExists) {
    // Every dialog a command opens is named and closed again, so that a
    // command that does something fails here instead of hanging.
    std::vector<QString> opened;
    // Every 20 ms the timer closes whatever modal dialog is active and records its class name, so
    // a command that opened one is seen instead of blocking the test.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened.push_back(QString::fromUtf8(dialog->metaObject()->className()));
            dialog->close();
        }
    });
    closer.start(20);

    // A fresh pane that never loaded anything: none of the three commands may open a dialog.
    WebEnginePane fresh;
    for (const int id : {kCommandPrintPreview, kCommandPageSetup, kCommandPrint}) {
        fresh.command(id);
    }
    EXPECT_EQ(opened, std::vector<QString>{});

    // The same command on the window's pane with its page loaded does open
    // its dialog: what was looked for above can be seen.
    open_window();
    query_button()->setEnabled(false); // the welcome page's load gives it back
    ASSERT_TRUE(wait_for_load());
    // The same page setup command on a loaded page opens exactly one dialog, which shows the
    // closer can catch them.
    pane->command(kCommandPageSetup);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QStringLiteral("QPageSetupDialog"));
}

TEST_F(BrowserPaneTest, TerminateSignalRunsTheShutdown) {
    write_file(run_dir->report_file(), "page of an earlier run");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // TEMP points into the run folder, where the program keeps its report page, so the earlier
    // page written above is the one whose removal is checked.
    environment.insert(QStringLiteral("TEMP"),
                       QString::fromStdString((run_dir->path() / "temp").string()));
    program.setProcessEnvironment(environment);
    // The program keeps its store beside itself; copy it, and the browser it
    // loads from beside itself, into the run folder.
    const auto copy = run_dir->path() / "kesvane";
    // copy_file throws if the target already exists, so this relies on a fresh run folder for each
    // test.
    std::filesystem::copy_file(KESVANE_BINARY, copy);
    std::filesystem::copy_file(KESVANE_BROWSER, run_dir->path() / "libkesvane-browser.so");
    program.start(QString::fromStdString(copy.string()), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The welcome request shows the program is fully up before the signal is sent.
    ASSERT_TRUE(
        sites.wait_for_request("/soft/welcome.html", std::chrono::milliseconds(20000)).has_value());
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    // Exit code 0 with a normal exit means SIGTERM ran the orderly shutdown rather than ending the
    // process.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(run_dir->report_file()));
    // file_size throws if the store is not there, failing the test; the store beside the copied
    // program must have the size checked.
    EXPECT_EQ(std::filesystem::file_size(run_dir->path() / "Danhao.edb"), 332u);
}

} // namespace
} // namespace kesvane::testing
