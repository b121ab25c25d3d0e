// The GUI thread's longest stall while an API query waits 5 seconds for its
// reply: a 5 ms timer on the GUI thread records the largest gap between its
// ticks from the click on Query until the page has loaded.
#include "config/config.h"
#include "app/main_window.h"
#include "tools/standin/standin_sites.h"
#include "saved/store/store_location.h"
#include "app/web_engine_pane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>

using namespace kesvane;

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Running as root, the web engine is started with its sandbox off; a caller's own setting
    // still wins.
    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    StandinSites sites;
    if (!sites.start()) {
        return 1;
    }
    sites.export_environment();
    const auto run_dir = std::filesystem::temp_directory_path() / "kesvane-bench-stall";
    // TEMP points inside the run folder, so whatever is written there goes when the folder is
    // removed at the end.
    std::filesystem::create_directories(run_dir / "temp");
    ::setenv("TEMP", (run_dir / "temp").c_str(), 1);

    QApplication app(argc, argv);
    // Set before the window is built, so the window works inside the throwaway run folder.
    set_run_directory(run_dir.string());
    auto* window = new MainWindow(std::make_unique<WebEnginePane>());
    window->show();
    auto* query = window->controls().query;

    QElapsedTimer clock;
    qint64 last_tick = -1;
    qint64 longest = 0;
    qint64 longest_at = 0;
    bool measuring = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // Records the widest gap between consecutive ticks while measuring. With ticks at 5, 10 and 62
    // ms, the gap is 52 ms and longest_at is 62 ms. The first tick only sets last_tick, because
    // last_tick starts at -1.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (measuring && last_tick >= 0) {
            if (now - last_tick > longest) {
                longest = now - last_tick;
                longest_at = now;
            }
        }
        last_tick = now;
    });

    int phase = 0;
    QObject::connect(&window->pane(), &ResultPane::downloadComplete, [&] {
        // The first finished load is the welcome page; the query's own page is the second.
        if (phase == 0) { // the welcome page: start the slow query
            phase = 1;
            sites.set_api_delay(5000);
            auto* couriers = window->controls().couriers;
            couriers->item(0)->setCheckState(Qt::Checked);
            couriers->setCurrentRow(0);
            window->controls().number->setText(QStringLiteral("1234567890"));
            // The clock and the ticker start just before the click, so stalls while building the
            // window are not counted.
            clock.start();
            ticker.start(5);
            measuring = true;
            query->click();
        } else if (phase == 1) {
            // Phase 2 ignores any further loads that arrive before quit takes effect.
            phase = 2;
            measuring = false;
            std::printf("query took %.0f ms; longest GUI-thread stall %.1f ms, ending %.0f ms "
                        "after the click (target < 50 ms)\n",
                        clock.nsecsElapsed() / 1e6, longest / 1e6, longest_at / 1e6);
            QApplication::quit();
        }
    });
    const int code = QApplication::exec();
    delete window;
    sites.stop();
    std::filesystem::remove_all(run_dir);
    return code;
}
