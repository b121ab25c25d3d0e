// How long the settings window takes to appear: from the menu item's click
// (the action triggered) to the window's first paint, over many openings
// of one main window. No browser: a pane that shows nothing stands in, as
// the window does not depend on it. Target: under 100 ms.
//
//   bench_settings_window [rounds]    QT_QPA_PLATFORM decides the screen
//                                     (offscreen unless set)
#include "bench/app/child_runs.h"
#include "app/main_window.h"
#include "base/result_pane.h"
#include "app/settings/settings_window.h"
#include "saved/store/store_location.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace kesvane;

namespace {

class BlankPane : public ResultPane {
public:
    BlankPane() : widget_(new QWidget) {}
    ~BlankPane() override { delete widget_; }
    QWidget* widget() override { return widget_; }
    void navigate(const std::string&) override {}
    void stop() override {}
    void command(int) override {}

private:
    QWidget* widget_;
};

// Notes the first paint of a settings window and closes it.
class FirstPaint : public QObject {
public:
    QElapsedTimer clock;
    std::vector<double> times;
    bool seen = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen && event->type() == QEvent::Paint) {
            if (auto* window = qobject_cast<SettingsWindow*>(watched)) {
                seen = true;
                times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                QTimer::singleShot(0, window, &QDialog::reject);
            }
        }
        return false;
    }
};

QAction* settings_action(QWidget& window) {
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == QString::fromUtf8("设置(&O)…")) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The keyring stays out of the figure: without a session bus the store
    // answers at once that there is none.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string run_dir = std::filesystem::temp_directory_path() / "kesvane-bench-settings";
    std::filesystem::create_directories(run_dir);
    ::setenv("XDG_CONFIG_HOME", run_dir.c_str(), 1);
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    set_run_directory(run_dir);

    auto* window = new MainWindow(std::make_unique<BlankPane>());
    window->show();
    QCoreApplication::processEvents();
    QAction* action = settings_action(*window);
    if (action == nullptr) {
        std::fprintf(stderr, "no menu item 设置(&O)…\n");
        return 1;
    }
    FirstPaint probe;
    app.installEventFilter(&probe);
    // The first opening (fonts, style) is reported apart from the rest.
    for (int round = 0; round < rounds + 1; ++round) {
        probe.seen = false;
        probe.clock.start();
        action->trigger(); // runs the window modally until the probe closes it
        QCoreApplication::processEvents();
    }
    app.removeEventFilter(&probe);
    delete window;
    std::filesystem::remove_all(run_dir);

    if (probe.times.size() != static_cast<size_t>(rounds) + 1) {
        std::fprintf(stderr, "the window was painted %zu times in %d openings\n",
                     probe.times.size(), rounds + 1);
        return 1;
    }
    const double first = probe.times.front();
    std::vector<double> rest(probe.times.begin() + 1, probe.times.end());
    std::sort(rest.begin(), rest.end());
    std::printf("settings window, click -> first paint (%s)\n",
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("first opening      %8.1f ms\n", first);
    std::printf("median of %3d      %8.1f ms\n", rounds, bench::median(rest));
    std::printf("slowest of %3d     %8.1f ms   (target < 100 ms)\n", rounds, rest.back());
    return first < 100.0 && rest.back() < 100.0 ? 0 : 2;
}
