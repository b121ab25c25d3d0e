// The program's start, from the QApplication to the end of its event loop;
// main() is this alone, and the start-up benchmark runs the same start.
#pragma once

#include <functional>

namespace kesvane {

class MainWindow;

struct ProgramHooks {
    // Once the application exists, before the main window is made.
    std::function<void()> before_window;
    // The main window is made, not yet shown.
    std::function<void(MainWindow&)> window_made;
    // The main window has been asked to show.
    std::function<void(MainWindow&)> window_shown;
};

int run_program(int argc, char** argv, const ProgramHooks& hooks = {});

} // namespace kesvane
