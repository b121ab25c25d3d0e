// A main window on a recording pane, in a temporary run folder, with every
// message box answered by the test.
#pragma once

#include "app/main_window.h"
#include "app/settings/settings_holder.h"
#include "tests/support/message_recorder.h"
#include "tests/support/recording_pane.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_run_dir.h"
#include "tests/support/wait.h"
#include "tests/support/window_lookup.h"
#include "text/qt_text.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace kesvane::testing {

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        run_dir = std::make_unique<TempRunDir>();
        messages = std::make_unique<MessageRecorder>();
        window = new MainWindow(std::make_unique<RecordingPane>());
        pane = static_cast<RecordingPane*>(&window->pane());
        window->show();
        // The window holds the settings it read; each change through `env`
        // is read by it as well.
        env.follow_with([this] { window->settings().reload(); });
    }

    void TearDown() override {
        env.follow_with({});
        delete window;
        window = nullptr;
        messages.reset();
        run_dir.reset();
    }

    QLineEdit* number_box() const { return window->controls().number; }
    QLineEdit* captcha_box() const { return window->controls().captcha; }
    QListWidget* couriers() const { return window->controls().couriers; }
    QPushButton* query_button() const { return window->controls().query; }
    QPushButton* refresh_button() const { return window->controls().refresh_captcha; }

    // A control by its name in the window's table, for tests that walk it.
    QWidget* control_named(const char* name) const { return find_control<QWidget>(window, name); }

    // Menu "检查更新(&U)".
    void start_update_check() const { menu_item(*window, "检查更新(&U)")->trigger(); }

    // The courier list's row whose text is `name` (UTF-8); -1 when none.
    int courier_row(const char* name) const {
        for (int i = 0; i < couriers()->count(); ++i) {
            if (couriers()->item(i)->text() == QString::fromUtf8(name)) {
                return i;
            }
        }
        return -1;
    }

    // A query as the user makes one: only `courier` (its name in the list)
    // ticked and current, `number` in the box, 查询 pressed.
    void query(const char* number, const char* courier) const {
        const int row = courier_row(courier);
        ASSERT_GE(row, 0) << "no courier named " << courier;
        for (int i = 0; i < couriers()->count(); ++i) {
            couriers()->item(i)->setCheckState(Qt::Unchecked);
        }
        tick(row);
        number_box()->setText(QString::fromUtf8(number));
        QTest::mouseClick(query_button(), Qt::LeftButton);
    }

    // Ticks courier `index` (and makes it current) as a click on its box would.
    void tick(int index, bool make_current = true) const {
        couriers()->item(index)->setCheckState(Qt::Checked);
        if (make_current) {
            couriers()->setCurrentRow(index);
        }
    }

    // First, so that it is put back last, after the window.
    ScopedEnv env;
    std::unique_ptr<TempRunDir> run_dir;
    std::unique_ptr<MessageRecorder> messages;
    MainWindow* window = nullptr;
    RecordingPane* pane = nullptr;
};

} // namespace kesvane::testing
