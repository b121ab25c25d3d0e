// Start-up, side by side in one run, without a display (offscreen):
// - Kesvane against a minimal QtWebEngine window that loads the same welcome
//   page: time from process start to the page's load finished, and memory
//   (the children are bench_first_frame's, programs of their own beside this
//   one);
// - Kesvane from process start to its saved list shown, with an empty store
//   and with 10,000 saved numbers.
//
//   bench_startup [rounds]      runs them all, alternating, and prints the tables
#include "app/main_window.h"
#include "app/web_engine_pane.h"
#include "bench/app/child_runs.h"
#include "saved/store/record_store.h"
#include "saved/store/store_location.h"
#include "text/gbk_codec.h"
#include "tools/standin/standin_sites.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kesvane;
using namespace kesvane::bench;

namespace {

// Reports once the window, its list filled from the store, has been painted.
int run_list_child(int argc, char** argv, const char* run_dir) {
    QApplication app(argc, argv);
    set_run_directory(run_dir);
    auto* window = new MainWindow(std::make_unique<WebEnginePane>());
    window->show();
    QCoreApplication::processEvents();
    window->repaint();
    report_loaded_and_quit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") {
        int qt_argc = 1;
        return run_list_child(qt_argc, argv, argv[3]);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    StandinSites sites;
    if (!sites.start()) {
        std::fprintf(stderr, "cannot start the stand-in sites\n");
        return 1;
    }
    sites.export_environment();
    const std::string run_dir = std::filesystem::temp_directory_path() / "kesvane-bench-startup";
    std::filesystem::create_directories(run_dir);

    // The program's own start and the bare WebEngine window, the programs
    // bench_first_frame runs too.
    std::vector<double> times[2], peaks[2], trees[2];
    const char* modes[2] = {"kesvane", "minimal"};
    const std::vector<std::string> commands[2] = {
        {sibling_program("bench_first_frame_kesvane"), "kesvane", run_dir},
        {sibling_program("bench_first_frame_minimal")}};
    for (int round = 0; round < rounds + 1; ++round) {
        for (int m = 0; m < 2; ++m) {
            ChildReport report;
            if (!run_child(commands[m], report) || !report.contains("loaded")) {
                std::fprintf(stderr, "%s child failed\n", modes[m]);
                return 1;
            }
            if (round > 0) { // the first round warms the disk cache
                times[m].push_back(report["loaded"][0]);
                peaks[m].push_back(report["loaded"][1]);
                trees[m].push_back(report["loaded"][2]);
            }
        }
    }
    std::filesystem::remove_all(run_dir);

    // The saved list: an empty store against 10,000 saved numbers.
    const std::string empty_dir = run_dir + "-empty";
    const std::string full_dir = run_dir + "-10000";
    std::filesystem::create_directories(empty_dir);
    std::filesystem::create_directories(full_dir);
    {
        std::vector<TrackingRecord> records;
        for (int i = 0; i < 10000; ++i) {
            records.push_back({"ZT" + std::to_string(7000000000LL + i * 7919LL % 1000003LL),
                               gbk("中通"), gbk("给家里寄的冬衣")});
        }
        const std::string store = full_dir + "/Danhao.edb";
        create_store_if_missing(store);
        RecordStore file;
        if (!file.open(store)) {
            std::abort(); // without its store the benchmark measures nothing
        }
        if (!file.rewrite(records)) {
            std::abort();
        }
        file.close();
    }
    std::vector<double> list_times[2];
    const std::string list_dirs[2] = {empty_dir, full_dir};
    for (int round = 0; round < rounds + 1; ++round) {
        for (int m = 0; m < 2; ++m) {
            ChildReport report;
            if (!run_child({sibling_program("bench_startup"), "--child", "list", list_dirs[m]},
                           report) ||
                !report.contains("loaded")) {
                std::fprintf(stderr, "list child failed\n");
                return 1;
            }
            if (round > 0) {
                list_times[m].push_back(report["loaded"][0]);
            }
        }
    }
    std::filesystem::remove_all(empty_dir);
    std::filesystem::remove_all(full_dir);

    std::printf("%-10s %18s %22s %24s\n", "program", "start->loaded ms", "peak RSS main (MiB)",
                "RSS all processes (MiB)");
    for (int m = 0; m < 2; ++m) {
        std::printf("%-10s %18.1f %22.1f %24.1f\n", modes[m], median(times[m]), median(peaks[m]),
                    median(trees[m]));
    }
    std::printf("ratio      %18.2f %22.2f %24.2f   (medians of %d rounds; target <= 1.20)\n",
                median(times[0]) / median(times[1]), median(peaks[0]) / median(peaks[1]),
                median(trees[0]) / median(trees[1]), rounds);
    std::printf("\nprocess start -> main window with its saved list shown\n");
    std::printf("empty store      %8.1f ms\n10,000 numbers   %8.1f ms\nratio            %8.2f"
                "   (medians of %d rounds; target < 1.30)\n",
                median(list_times[0]), median(list_times[1]),
                median(list_times[1]) / median(list_times[0]), rounds);
    return 0;
}
