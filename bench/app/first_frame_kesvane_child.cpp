// Kesvane as bench_first_frame measures it: the program's own start, linked
// to what the program links, with the first-frame probe and a report once
// the welcome page has loaded.
//
//   bench_first_frame_kesvane kesvane|eager RUN_DIR
//
// "eager" makes the browser before the window is shown, as the program
// started before its browser waited for the first frame.
#include "bench/app/child_runs.h"
#include "bench/app/frame_probe.h"
#include "app/main_window.h"
#include "app/program_main.h"
#include "saved/store/store_location.h"

#include <cstdlib>
#include <string>

using namespace kesvane;
using namespace kesvane::bench;

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    const bool eager = std::string(argv[1]) == "eager";
    const std::string run_dir = argv[2];
    int qt_argc = 1;
    ProgramHooks hooks;
    hooks.before_window = [&] { set_run_directory(run_dir); };
    hooks.window_made = [eager](MainWindow& window) {
        QObject::connect(&window.pane(), &ResultPane::downloadComplete,
                         [] { report_loaded_and_quit(); });
        if (eager) {
            window.pane().create_browser();
        }
    };
    hooks.window_shown = [](MainWindow& window) { new FrameProbe(&window, false); };
    return run_program(qt_argc, argv, hooks);
}
