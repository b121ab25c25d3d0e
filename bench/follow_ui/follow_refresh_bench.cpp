// A refresh of 500 saved numbers against the stand-in's signed query API,
// no pause between asks: a 5 ms timer on the GUI thread records the largest
// gap between its ticks from the start of the refresh until it is over and
// its state file written; the resident memory is read before and after.
// Targets: longest stall under 50 ms, growth under 10 MB.
#include "app/main_window.h"
#include "base/result_pane.h"
#include "config/config.h"
#include "saved/parcel_follower.h"
#include "saved/saved_numbers.h"
#include "saved/store/record_store.h"
#include "saved/store/store_location.h"
#include "tools/standin/poll_api.h"
#include "tools/standin/standin_sites.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kesvane;

namespace {

constexpr int kNumbers = 500;

// The browser engine would dwarf what is measured: a pane that shows nothing.
class BlankPane : public ResultPane {
public:
    QWidget* widget() override { return &widget_; }
    void navigate(const std::string&) override {}
    void stop() override {}
    void command(int) override {}

private:
    QWidget widget_;
};

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StandinSites sites;
    if (!sites.start()) {
        return 1;
    }
    sites.export_environment();
    ::setenv("KESVANE_KUAIDI100_CUSTOMER", standin::kPollTestCustomer, 1);
    ::setenv("KESVANE_KUAIDI100_QUERY_KEY", standin::kPollTestKey, 1);
    ::setenv("KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS", "0", 1);
    const auto run_dir = std::filesystem::temp_directory_path() / "kesvane-bench-follow";
    std::filesystem::remove_all(run_dir);
    std::filesystem::create_directories(run_dir / "temp");
    ::setenv("TEMP", (run_dir / "temp").c_str(), 1);

    QApplication app(argc, argv);
    set_run_directory(run_dir.string());
    std::vector<TrackingRecord> records;
    for (int i = 0; i < kNumbers; ++i) {
        // STEP numbers each count their own answers: every one is in transit.
        records.push_back({"STEP" + std::to_string(100000 + i), "\xD6\xD0\xCD\xA8", "bench"});
    }
    const std::string store = store_path();
    RecordStore file;
    if (!create_store_if_missing(store) || !file.open(store) || !file.rewrite(records)) {
        std::fprintf(stderr, "the store could not be written\n");
        return 1;
    }
    file.close();
    auto* window = new MainWindow(std::make_unique<BlankPane>());
    window->show();
    ParcelFollower& follower = window->parcel_follower();

    QElapsedTimer clock;
    qint64 last_tick = -1;
    qint64 longest = 0;
    bool measuring = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (measuring && last_tick >= 0) {
            longest = std::max(longest, now - last_tick);
        }
        last_tick = now;
    });

    double before = 0;
    QObject::connect(&follower, &ParcelFollower::refreshingChanged, [&](bool refreshing) {
        if (refreshing) {
            return;
        }
        measuring = false;
        // The state file goes out on its own thread; the wait for it is the
        // bench's, not the window's.
        follower.finish_writing();
        QTimer::singleShot(200, [&] {
            const double after = resident_mb();
            std::printf("refreshed %d numbers in %.0f ms; longest GUI-thread stall %.1f ms "
                        "(target < 50 ms); memory %.1f MB -> %.1f MB, grew %.1f MB "
                        "(target < 10 MB)\n",
                        kNumbers, clock.nsecsElapsed() / 1e6, longest / 1e6, before, after,
                        after - before);
            QApplication::quit();
        });
    });
    QTimer::singleShot(500, [&] {
        before = resident_mb();
        clock.start();
        ticker.start(5);
        measuring = true;
        follower.refresh_all();
    });
    const int code = QApplication::exec();
    delete window;
    sites.stop();
    std::filesystem::remove_all(run_dir);
    return code;
}
