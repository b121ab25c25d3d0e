// How soon the program lets go of an exchange that never ends: from SIGTERM
// or the window's close to the end of the program's run, and from Stop to the
// moment the stopped exchange has given up, each while the stand-in holds
// the answer back or trickles it in a byte at a time. The target is under a
// second for each; the slowest run is held against it, and a missed target is
// said, not failed for.
//
//   bench_shutdown [rounds]     runs every case `rounds` times (default 5),
//                               each in a child process of its own
#include "app/main_window.h"
#include "app/program_main.h"
#include "base/result_pane.h"
#include "bench/app/child_runs.h"
#include "bench/app/process_metrics.h"
#include "saved/store/store_location.h"
#include "tools/standin/standin_sites.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kesvane;
using namespace kesvane::bench;

namespace {

constexpr int kZhongtong = 0;
constexpr int kChinaPost = 22;

struct Case {
    const char* name;
    const char* what;  // how the exchange is interrupted
    const char* road;  // "api" or "china-post"
    const char* until; // the report that ends the measured span
};

const Case kCases[] = {
    {"sigterm-api", "SIGTERM during a held API exchange", "api", "ended"},
    {"sigterm-china-post", "SIGTERM during a trickling China Post post", "china-post", "ended"},
    {"close-china-post", "closing the window during a trickling China Post post", "china-post",
     "ended"},
    {"stop-api", "Stop during a held API exchange, until it has given up", "api", "dropped"},
};

const Case* find_case(const std::string& name) {
    for (const Case& c : kCases) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

QtMessageHandler previous_handler = nullptr;

// The stopped exchange's own log line marks the moment it has given up.
void report_dropped(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QStringLiteral("was stopped; its answer is dropped"))) {
        print_report("dropped", monotonic_micros());
        QMetaObject::invokeMethod(
            qApp, [] { QApplication::quit(); }, Qt::QueuedConnection);
        return;
    }
    if (previous_handler != nullptr) {
        previous_handler(type, context, message);
    }
}

// One run of the program: the query starts once the welcome page is in, and
// is interrupted as soon as the stand-in has the request.
int run_case_child(int argc, char** argv, const Case& c) {
    StandinSites sites;
    if (!sites.start()) {
        return 1;
    }
    sites.export_environment();
    const auto run_dir = std::filesystem::temp_directory_path() /
                         ("kesvane-bench-shutdown-" + std::to_string(::getpid()));
    std::filesystem::create_directories(run_dir / "temp");
    ::setenv("TEMP", (run_dir / "temp").c_str(), 1);
    const bool api = std::string(c.road) == "api";
    const std::string request_path = api ? "/api" : "/queryMail.do";
    sites.hold_answers_to("1234567890");

    QTimer watch;
    ProgramHooks hooks;
    hooks.before_window = [&] {
        set_run_directory(run_dir.string());
        QLoggingCategory::setFilterRules(QStringLiteral("kesvane.net.debug=true"));
        previous_handler = qInstallMessageHandler(report_dropped);
    };
    hooks.window_shown = [&](MainWindow& window) {
        QObject::connect(&window.pane(), &ResultPane::downloadComplete, &window, [&] {
            if (watch.isActive() || watch.property("done").toBool()) {
                return;
            }
            const MainControls& form = window.controls();
            const int courier = api ? kZhongtong : kChinaPost;
            form.couriers->item(courier)->setCheckState(Qt::Checked);
            form.couriers->setCurrentRow(courier);
            form.number->setText(api ? QStringLiteral("1234567890") : QStringLiteral("TRICKLE1"));
            form.captcha->setText(QStringLiteral("ABCD"));
            form.query->click();
            watch.start(2);
        });
        QObject::connect(&watch, &QTimer::timeout, &window, [&] {
            if (!sites.wait_for_request(request_path, std::chrono::milliseconds(0))) {
                return;
            }
            watch.stop();
            watch.setProperty("done", true);
            print_report("interrupted", monotonic_micros());
            const std::string name = c.name;
            if (name.starts_with("sigterm")) {
                ::kill(::getpid(), SIGTERM);
            } else if (name.starts_with("close")) {
                window.close();
            } else {
                window.controls().stop->click();
            }
        });
    };
    run_program(argc, argv, hooks);
    print_report("ended", monotonic_micros());
    sites.stop();
    std::filesystem::remove_all(run_dir);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--child") {
        const Case* c = find_case(argv[2]);
        int qt_argc = 1;
        return c == nullptr ? 2 : run_case_child(qt_argc, argv, *c);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const Case& c : kCases) {
        std::vector<double> spans;
        for (int round = 0; round < rounds; ++round) {
            ChildReport report;
            if (!run_child({self, "--child", c.name}, report) || !report.contains("interrupted") ||
                !report.contains(c.until)) {
                std::fprintf(stderr, "%s: the child did not report\n", c.name);
                return 1;
            }
            spans.push_back(report[c.until][0] - report["interrupted"][0]);
        }
        const double worst = *std::max_element(spans.begin(), spans.end());
        std::printf("%-20s %s: median %.0f ms, worst %.0f ms over %d runs (target < 1000 ms: "
                    "%s)\n",
                    c.name, c.what, median(spans), worst, rounds,
                    worst < 1000.0 ? "met" : "missed");
    }
    return 0;
}
