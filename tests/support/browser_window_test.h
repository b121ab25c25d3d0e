// A fixture for tests of the main window with the real browser pane: the
// stand-in sites, a scratch run folder, message boxes recorded instead of
// shown, and the window once open_window() has made it.
#pragma once

#include "tests/support/message_recorder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_run_dir.h"
#include "tools/standin/standin_sites.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class QPushButton;

namespace kesvane {
class MainWindow;
class WebEnginePane;
} // namespace kesvane

namespace kesvane::testing {

class BrowserWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the main window with the real pane and shows it. From then on
    // each change through `env` is read by the window as well.
    void open_window();

    QPushButton* query_button() const;
    // Menu "检查更新(&U)".
    void start_update_check() const;
    // Query comes back once a page has loaded (or failed).
    bool wait_for_load(int timeout_ms = 15000) const;
    std::string report_bytes() const;

    // First, so that it is put back last, after the window and the sites.
    ScopedEnv env;
    StandinSites sites;
    std::unique_ptr<TempRunDir> run_dir;
    std::unique_ptr<MessageRecorder> messages;
    MainWindow* window = nullptr;
    WebEnginePane* pane = nullptr;
};

} // namespace kesvane::testing
