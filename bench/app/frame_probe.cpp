#include "bench/app/frame_probe.h"

#include "bench/app/child_runs.h"
#include "bench/app/process_metrics.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace kesvane::bench {

namespace {

// Waits until the X server has carried out everything this process sent it.
// The offscreen platform answers for X11 too, without a connection.
void x_round_trip() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

FrameProbe::FrameProbe(QWidget* window, bool quit_after)
    : QObject(window), native_(window->windowHandle()), quit_after_(quit_after) {
    native_->installEventFilter(this);
}

bool FrameProbe::eventFilter(QObject* watched, QEvent* event) {
    if (watched != native_ || event->type() != QEvent::Expose || !native_->isExposed()) {
        return false;
    }
    native_->removeEventFilter(this);
    // Handling the exposure paints the window and hands the frame to X.
    QCoreApplication::sendEvent(native_, event);
    x_round_trip();
    print_report("frame", monotonic_micros());
    if (quit_after_) {
        std::_Exit(0);
    }
    return true;
}

} // namespace kesvane::bench
