#include "tests/support/browser_window_test.h"

#include "app/main_window.h"
#include "app/settings/settings_holder.h"
#include "app/web_engine_pane.h"
#include "tests/support/browser_helpers.h"
#include "tests/support/wait.h"
#include "tests/support/window_lookup.h"

#include <QPushButton>

namespace kesvane::testing {

void BrowserWindowTest::SetUp() {
    ASSERT_TRUE(start_standin_sites(sites));
    run_dir = std::make_unique<TempRunDir>();
    messages = std::make_unique<MessageRecorder>();
}

void BrowserWindowTest::TearDown() {
    // The reread is cleared before the window is deleted, because it reads that window's settings.
    env.follow_with({});
    delete window;
    window = nullptr;
    messages.reset();
    run_dir.reset();
    sites.stop();
}

void BrowserWindowTest::open_window() {
    window = new MainWindow(std::make_unique<WebEnginePane>());
    pane = static_cast<WebEnginePane*>(&window->pane());
    window->show();
    env.follow_with([this] { window->settings().reload(); });
}

QPushButton* BrowserWindowTest::query_button() const {
    return window->controls().query;
}

void BrowserWindowTest::start_update_check() const {
    menu_item(*window, "检查更新(&U)")->trigger();
}

bool BrowserWindowTest::wait_for_load(int timeout_ms) const {
    return wait_until([&] { return query_button()->isEnabled(); }, timeout_ms);
}

std::string BrowserWindowTest::report_bytes() const {
    return read_file(run_dir->report_file());
}

} // namespace kesvane::testing
