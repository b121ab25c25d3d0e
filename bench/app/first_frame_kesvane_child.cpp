// Kesvane as bench_first_frame measures it: the program's own start, linked
// to what the program links, with the first-frame probe and a report once
// the welcome page has loaded.
//
//   bench_first_frame_kesvane kesvane|eager|full|prepare|query RUN_DIR
//
// "eager" makes the browser before the window is shown, as the program
// started before its browser waited for the first frame. "full" starts on
// the store and state file "prepare" writes (full_store_fixture.h), with an
// account for the stand-in's query API, and reports "states" once every
// row's first cell has its state picture, instead of waiting for the page.
// "query", once the welcome page has loaded, ticks 中通 (the API road), types
// 1234567890 and presses 查询, reporting "clicked" at the press and "shown"
// when the reply's page has loaded.
#include "app/main_window.h"
#include "app/program_main.h"
#include "app/window_controls.h"
#include "bench/app/child_runs.h"
#include "bench/app/frame_probe.h"
#include "bench/app/full_store_fixture.h"
#include "bench/app/process_metrics.h"
#include "saved/saved_numbers.h"
#include "saved/store/store_location.h"
#include "tools/standin/poll_api.h"

#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <string>

using namespace kesvane;
using namespace kesvane::bench;

namespace {

bool every_row_has_its_picture(const SavedRowsModel& rows) {
    if (rows.count() < kFullStoreNumbers) {
        return false;
    }
    for (int row = 0; row < rows.count(); ++row) {
        if (rows.data(rows.index(row, kLookColumn), Qt::DecorationRole).value<QIcon>().isNull()) {
            return false;
        }
    }
    return true;
}

// Looks after every change of the pictures, once the events of the moment
// are handled, and reports the first time all of them are there.
void report_when_pictures_shown(SavedRowsModel& rows) {
    auto* pending = new bool(false);
    auto check = [&rows, pending] {
        if (*pending) {
            return;
        }
        *pending = true;
        QTimer::singleShot(0, &rows, [&rows, pending] {
            *pending = false;
            if (every_row_has_its_picture(rows)) {
                print_report("states", monotonic_micros());
                std::_Exit(0);
            }
        });
    };
    QObject::connect(&rows, &SavedRowsModel::dataChanged, check);
    QObject::connect(&rows, &SavedRowsModel::modelReset, check);
}

// Once the welcome page is in, the query as a user makes it; its page
// ends the run.
void query_after_welcome(MainWindow& window) {
    auto* loads = new int(0);
    QObject::connect(&window.pane(), &ResultPane::downloadComplete, [&window, loads] {
        if (++*loads > 1) {
            print_report("shown", monotonic_micros());
            std::_Exit(0);
        }
        const MainControls& controls = window.controls();
        controls.couriers->item(0)->setCheckState(Qt::Checked);
        controls.couriers->setCurrentRow(0);
        controls.number->setText(QStringLiteral("1234567890"));
        print_report("clicked", monotonic_micros());
        controls.query->click();
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    const std::string mode = argv[1];
    const std::string run_dir = argv[2];
    if (mode == "prepare") {
        if (!write_full_store(run_dir)) {
            return 1;
        }
        print_report("prepared", monotonic_micros());
        return 0;
    }
    const bool eager = mode == "eager";
    const bool full = mode == "full";
    if (full) {
        ::setenv("KESVANE_KUAIDI100_CUSTOMER", standin::kPollTestCustomer, 1);
        ::setenv("KESVANE_KUAIDI100_QUERY_KEY", standin::kPollTestKey, 1);
    }
    int qt_argc = 1;
    ProgramHooks hooks;
    hooks.before_window = [&] { set_run_directory(run_dir); };
    hooks.window_made = [eager, full, mode](MainWindow& window) {
        if (mode == "query") {
            query_after_welcome(window);
            return;
        }
        if (full) {
            report_when_pictures_shown(window.saved_numbers().rows());
            return;
        }
        QObject::connect(&window.pane(), &ResultPane::downloadComplete,
                         [] { report_loaded_and_quit(); });
        if (eager) {
            window.pane().create_browser();
        }
    };
    hooks.window_shown = [](MainWindow& window) { new FrameProbe(&window, false); };
    return run_program(qt_argc, argv, hooks);
}
