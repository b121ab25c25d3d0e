// The real skin engine on the real main window: whatever sequence of skins
// the user picks from the menu, "默认皮肤" brings back every pixel of the
// window, its menu bar and its menus, cycle after cycle.
#include "tests/app/main_window_fixture.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace kesvane::testing {
namespace {

class SkinCycleTest : public MainWindowFixture {
protected:
    void SetUp() override {
        env.unset("KESVANE_SKIN_LIBRARY"); // the real engine, beside the test
        MainWindowFixture::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override {
        menu_item(*window, "默认皮肤")->trigger();
        MainWindowFixture::TearDown();
    }

    QImage look_of(QWidget* widget) const {
        QCoreApplication::processEvents();
        return widget->grab().toImage();
    }

    // Chooses a skin item the way the user does: with the 文件 menu and the
    // 皮肤 submenu open, so that the menu bar is in its pressed state.
    void choose(const char* item) const {
        QMenu* file = window->menuBar()->actions()[0]->menu();
        window->menuBar()->setActiveAction(file->menuAction());
        QCoreApplication::processEvents();
        menu_item(*window, item)->trigger();
        file->hide();
        QCoreApplication::processEvents();
    }
};

TEST_F(SkinCycleTest, DefaultSkinRestoresEveryPixelAfterAnySequence) {
    QMenu* file = window->menuBar()->actions()[0]->menu();
    // The menu is shown once first, so that it is polished like the bar.
    file->popup(window->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::processEvents();
    const QImage plain_menu = look_of(file);
    file->hide();
    const QImage plain = look_of(window);
    const QImage plain_bar = look_of(window->menuBar());
    QStyle* plain_style = QApplication::style();
    const QPalette plain_palette = QApplication::palette();

    const std::vector<std::vector<const char*>> sequences = {
        {"皮肤-积木", "皮肤-火红中国"},
        {"皮肤-火红中国", "皮肤-积木"},
        {"皮肤-积木"},
        {"皮肤-火红中国"},
        {"皮肤-火红中国", "皮肤-火红中国", "皮肤-积木", "皮肤-积木", "皮肤-火红中国"},
    };
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (std::size_t s = 0; s < sequences.size(); ++s) {
            SCOPED_TRACE("cycle " + std::to_string(cycle) + ", sequence " + std::to_string(s));
            for (const char* skin : sequences[s]) {
                choose(skin);
                EXPECT_NE(look_of(window->menuBar()), plain_bar) << skin;
            }
            choose("默认皮肤");
            EXPECT_EQ(look_of(window->menuBar()), plain_bar);
            EXPECT_EQ(look_of(window), plain);
            file->popup(window->mapToGlobal(QPoint(0, 0)));
            QCoreApplication::processEvents();
            EXPECT_EQ(look_of(file), plain_menu);
            file->hide();
            EXPECT_EQ(QApplication::style(), plain_style);
            EXPECT_EQ(QApplication::palette(), plain_palette);
            // No control keeps a colour of its own from a skin.
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                EXPECT_EQ(widget->palette().resolveMask(), 0u)
                    << widget->metaObject()->className() << " "
                    << widget->objectName().toStdString();
            }
        }
    }
}

} // namespace
} // namespace kesvane::testing
