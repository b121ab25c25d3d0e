// The About window and the help message.
#include "look/about.h"
#include "look/about_window.h"
#include "tests/support/message_recorder.h"
#include "tests/support/window_lookup.h"

#include "base/program_values.h"
#include "config/config.h"
#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kesvane::testing {
namespace {

// Turns a UTF-8 literal into a QString, so the expected texts below can be written just as they
// read.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Catches the addresses the program hands to the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Each URL handed to open, in the order received; the home-page test expects exactly one.
    QStringList urls;

public slots:
    // Registered by its slot name "open" through QDesktopServices::setUrlHandler, so a URL the
    // program opens lands here instead of in a browser.
    void open(const QUrl& url) { urls << url.toString(); }
};

class AboutTest : public ::testing::Test {
protected:
    // Fixes the version and caption suffix that the title line in
    // TitleLineReadsLikeTheMainCaptionEveryTime is expected to contain, so those strings can be
    // spelled out whole.
    void SetUp() override {
        current_version = "1.2";
        caption_suffix = gbk(" 测试版 by Dorvanu");
    }

    // Opens the About window as the menu does and runs `act` on it once it
    // is up; returns when the window has closed, or false after 10 s.
    static bool open_and(const std::function<void(QDialog*)>& act) {
        bool acted = false;
        // Polls every 20 ms because open_about_window only returns once the window has closed; act
        // runs from inside that window's event loop.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // acted keeps act to a single run, though the window may still be up on many later
            // ticks.
            if (window != nullptr && window->isVisible() && !acted) {
                acted = true;
                act(window);
            }
        });
        QTimer give_up;
        give_up.setSingleShot(true);
        // After 10 s whatever modal window remains is closed, so a test whose act failed to close
        // it still returns.
        QObject::connect(&give_up, &QTimer::timeout, [] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                window->close();
            }
        });
        poll.start();
        give_up.start(10000);
        open_about_window(config().publisher_site_url);
        // give_up is still running only if the window closed before the 10 s mark, so true means
        // act ran and its own action closed the window.
        return acted && give_up.isActive();
    }
};

TEST_F(AboutTest, TitleLineReadsLikeTheMainCaptionEveryTime) {
    // Built twice: the second window must show the same line as the first, so creating one must
    // not change what the next shows.
    for (int i = 0; i < 2; ++i) {
        const std::unique_ptr<QDialog> window(create_about_window(config().publisher_site_url));
        EXPECT_EQ(find_control<QLabel>(window.get(), "标签3")->text(),
                  utf8("Kesvane v1.2 测试版 by Dorvanu"));
        EXPECT_EQ(window->windowTitle(), utf8("关于Kesvane"));
    }
}

TEST_F(AboutTest, InformationTextLineByLine) {
    const std::string text = gbk_to_utf8(about_information_text(config().publisher_site_url));
    // Every field line starts with eleven blanks; the first line is thirteen blanks on its own.
    const std::string indent(11, ' ');
    const std::string expected = std::string(13, ' ') + "\r\n" +      //
                                 indent + "作    者 : Dorvanu\r\n" +  //
                                 indent + "编译日期 : 2012.1.9\r\n" + //
                                 indent + "主    页 : " + config().publisher_site_url + "\r\n" +
                                 indent +
                                 "版权所有 : Kesvane 开发组 2012-2026\r\n" //
                                 "\r\n"
                                 "更新记录:\r\n"
                                 "\r\n"
                                 "本版主要修复申通、顺丰EMS查询网址（临时）";
    EXPECT_EQ(text, expected);

    const std::unique_ptr<QDialog> window(create_about_window(config().publisher_site_url));
    auto* label = find_control<QLabel>(window.get(), "标签1");
    // Nine lines: the blank line, four fields, an empty line, the heading, another empty line and
    // the note. The label drops each \r, so each CRLF becomes one break.
    EXPECT_EQ(label->text().split(QLatin1Char('\n')).size(), 9);
    EXPECT_EQ(label->text(), utf8(text.c_str()).remove(QLatin1Char('\r')));

    // The blanks keep the text clear of the picture, the field names end in
    // one column, and every line fits.
    auto* picture = find_control<QLabel>(window.get(), "图片框1");
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(picture->pixmap().size(), QSize(48, 48));
    const QFontMetrics metrics(label->font());
    // The label's left edge plus the eleven-blank indent must pass the picture's right edge, so
    // the field text never overlaps the 48×48 image.
    EXPECT_GT(label->x() + metrics.horizontalAdvance(QString(11, QLatin1Char(' '))),
              picture->geometry().right());
    EXPECT_EQ(metrics.horizontalAdvance(utf8("作    者")),
              metrics.horizontalAdvance(utf8("编译日期")));
    // Nine line spacings must fit in the label's height, or the last line would be clipped.
    EXPECT_LE(metrics.lineSpacing() * 9, label->height()); // no line cut off
}

TEST_F(AboutTest, IsAFixedModalWindowWithACloseBoxOnly) {
    const std::unique_ptr<QDialog> window(create_about_window(config().publisher_site_url));
    EXPECT_EQ(window->size(), QSize(384, 261));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->parentWidget(), nullptr); // a task-bar button of its own
    // A dialog would be made transient for another window, and task bars
    // leave transient windows out.
    EXPECT_EQ(window->windowType(), Qt::Window);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    auto* close = find_control<QPushButton>(window.get(), "关闭按钮");
    // As the default button, Close is what Return and Enter press in the next test.
    EXPECT_TRUE(close->isDefault());
    EXPECT_EQ(close->text(), utf8("关闭(&C)"));
    EXPECT_EQ(find_control<QPushButton>(window.get(), "访问主页")->text(), utf8("访问主页(&H)"));
}

TEST_F(AboutTest, EnterEscAndTheCloseButtonsCloseIt) {
    // Five ways to close, each run in a fresh window through open_and.
    const std::function<void(QDialog*)> ways[] = {
        [](QDialog* w) { QTest::keyClick(w, Qt::Key_Return); },
        [](QDialog* w) { QTest::keyClick(w, Qt::Key_Enter); },
        [](QDialog* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QDialog* w) { find_control<QPushButton>(w, "关闭按钮")->click(); },
        [](QDialog* w) { w->close(); }, // the title bar's Close box
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        EXPECT_TRUE(open_and(ways[i])) << "way " << i;
        // No modal window may linger once a way has closed the About window.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(AboutTest, VisitHomePageOpensItAndLeavesTheWindowOpen) {
    UrlCatcher catcher;
    // Routing both schemes to the catcher keeps the click from starting a real browser; the
    // handlers are removed at the end so later tests get the default back.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    bool still_open = false;
    EXPECT_TRUE(open_and([&still_open](QDialog* w) {
        find_control<QPushButton>(w, "访问主页")->click();
        // Whatever the click queued (a close among it) has run by now.
        QCoreApplication::processEvents();
        still_open = w->isVisible() && QApplication::activeModalWidget() == w;
        // reject closes the window, so open_and returns well before its 10 s limit.
        w->reject();
    }));
    EXPECT_TRUE(still_open);
    ASSERT_EQ(catcher.urls.size(), 1);
    // Compared as QUrl, so the catcher's text and the configured address match as URLs rather than
    // as raw strings.
    EXPECT_EQ(QUrl(catcher.urls[0]), QUrl(QString::fromStdString(config().publisher_site_url)));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(AboutTest, HelpShowsItsMessageAndNothingElse) {
    MessageRecorder recorder;
    // MessageRecorder takes the message in place of a shown box, so the test never waits on a
    // click.
    show_help_message(message_box_notices());
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text,
              "这么简单的软件不用帮助吧……\r\n\r\n自己先摸索吧，有问题请到主页留言！");
    EXPECT_EQ(recorder.messages[0].title, "帮助");
    EXPECT_EQ(recorder.messages[0].flags, 0);
}

} // namespace
} // namespace kesvane::testing

#include "about_test.moc"
