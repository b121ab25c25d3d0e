#include "app/program_main.h"

#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/web_engine_pane.h"
#include "config/config.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kesvane {

namespace {

int signal_pipe[2] = {-1, -1};

void on_terminate_signal(int) {
    // The GUI thread never waits for an exchange, so it reads the byte at
    // once; the shutdown then ends the tasks under way.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the program through the same shutdown as Exit.
void route_terminate_signals(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signal_pipe[0], &byte, 1);
        QApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = on_terminate_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int run_program(int argc, char** argv, const ProgramHooks& hooks) {
    take_query_key_from_environment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kesvane"));
    // Lets the desktop match the windows to the menu entry of an installed copy.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.kesvane.Kesvane"));
    install_qt_chinese_translations(app);
    route_terminate_signals(app);
    if (hooks.before_window) {
        hooks.before_window();
    }

    auto* window = new MainWindow(std::make_unique<WebEnginePane>());
    if (hooks.window_made) {
        hooks.window_made(*window);
    }
    window->show();
    if (hooks.window_shown) {
        hooks.window_shown(*window);
    }
    const int code = QApplication::exec();
    // Destroying the window runs the shutdown sequence when it has not run yet.
    delete window;
    return code;
}

} // namespace kesvane
