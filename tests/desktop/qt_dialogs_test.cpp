// Qt's own dialogs in Chinese whatever the locale (the tests run under
// C.UTF-8), and the busy pointer while print preview renders.
#include "app/qt_translations.h"
#include "base/result_pane.h"
#include "tests/support/wait.h"
#include "app/web_engine_pane.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace kesvane::testing {
namespace {

class QtDialogsTest : public ::testing::Test {
protected:
    // The function-local static makes the translations install only once per process, while the
    // assertion runs on every suite set-up. An empty list means no translation file was loaded.
    static void SetUpTestSuite() {
        static const QStringList loaded = install_qt_chinese_translations(*qApp);
        ASSERT_FALSE(loaded.isEmpty()) << "qt6-translations-l10n is not installed";
    }
};

TEST_F(QtDialogsTest, PrintDialogsAndStandardButtonsShowChinese) {
    QPrinter printer;
    // All three dialogs are built on one printer, and their titles are read right after
    // construction, before any of them is shown.
    QPrintPreviewDialog preview(&printer);
    QPageSetupDialog page_setup(&printer);
    QPrintDialog print(&printer);
    const struct {
        const char* what;
        QString text;
        const char* chinese;
    } cases[] = {
        {"print preview title", preview.windowTitle(), "打印预览"},
        {"page setup title", page_setup.windowTitle(), "页面设置"},
        {"print title", print.windowTitle(), "打印"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text.toStdString(), c.chinese) << c.what;
    }

    // Standard buttons take their texts from the same installed translations.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Close);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text().toStdString(), "确定");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), "取消");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text().toStdString(), "关闭");
}

TEST_F(QtDialogsTest, PrintPreviewShowsTheBusyPointerUntilItsPagesAreThere) {
    QTemporaryDir folder;
    // The page is written into a temporary folder so the pane has a local file to load.
    const QString page = folder.filePath(QStringLiteral("page.htm"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><h1>Kesvane</h1><p>print preview</p></body></html>");
    file.close();

    // The pane is sized, shown and given a browser before navigating. The page must finish
    // loading, within 15000 ms, before print preview is asked for.
    WebEnginePane pane;
    pane.widget()->resize(400, 300);
    pane.widget()->show();
    pane.create_browser();
    bool loaded = false;
    QObject::connect(&pane, &ResultPane::downloadComplete, [&] { loaded = true; });
    pane.navigate(page.toStdString());
    ASSERT_TRUE(wait_until([&] { return loaded; }, 15000));

    bool busy_seen = false;
    bool pages_shown_without_busy = false;
    QTimer watch;
    QElapsedTimer since;
    since.start();
    // Every 10 ms the handler records whether the wait cursor is pushed, then looks for the
    // preview dialog as the active modal widget. Once the dialog shows at least one page with no
    // override cursor left, it marks success and rejects the dialog. After 30000 ms it rejects the
    // dialog anyway, so the test cannot hang.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QCursor* pointer = QGuiApplication::overrideCursor();
        if (pointer != nullptr && pointer->shape() == Qt::WaitCursor) {
            busy_seen = true;
        }
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        const auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        if (preview != nullptr && preview->pageCount() > 0 && pointer == nullptr) {
            pages_shown_without_busy = true;
            dialog->reject();
        } else if (since.elapsed() > 30000) {
            dialog->reject();
        }
    });
    // The timer starts before the command because the dialog is modal, so its checks run from the
    // timer while the command is busy. The timer is stopped once the command returns.
    watch.start(10);
    pane.command(kCommandPrintPreview);
    watch.stop();

    EXPECT_TRUE(busy_seen);
    EXPECT_TRUE(pages_shown_without_busy);
    // No override cursor may stay pushed after the dialog is closed.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace kesvane::testing
