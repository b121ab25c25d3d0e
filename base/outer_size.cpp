#include "base/outer_size.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace kesvane {

namespace {

// How long a size that the program did not ask for may stand before it is
// put back. A window manager announces a maximised state just after the new
// size; the wait lets the state arrive, so that a maximise is not taken for
// a drag of the border. A drag shows its size until the button is let go.
constexpr int kSettleMilliseconds = 150;

bool takes_any_size(const QWidget* window) {
    return (window->windowState() &
            (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0;
}

} // namespace

QMargins window_frame(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (handle == nullptr || !window->isVisible()) {
        return {};
    }
    return handle->frameMargins();
}

QSize outer_size(const QWidget* window) {
    const QMargins frame = window_frame(window);
    return window->size().grownBy(frame);
}

OuterSizeKeeper::OuterSizeKeeper(QWidget* window, QSize outer, Resizing resizing)
    : QObject(window), window_(window), outer_(outer), resizing_(resizing) {
    put_back_.setSingleShot(true);
    connect(&put_back_, &QTimer::timeout, this, &OuterSizeKeeper::put_back);
    window->installEventFilter(this);
    last_set_ = client_size();
    if (resizing_ == Resizing::Fixed) {
        window->setFixedSize(last_set_);
    } else {
        window->resize(last_set_);
    }
}

QSize OuterSizeKeeper::client_size() const {
    return outer_.shrunkBy(window_frame(window_));
}

bool OuterSizeKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move: // the first move after mapping brings the frame
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            keep();
            break;
        default:
            break;
        }
    }
    return false;
}

void OuterSizeKeeper::keep() {
    const QSize client = client_size();
    if (resizing_ == Resizing::Fixed) {
        if (client != last_set_) {
            last_set_ = client;
            // Not from inside the window's own event.
            QTimer::singleShot(0, window_,
                               [window = window_, client] { window->setFixedSize(client); });
        }
        return;
    }
    if (takes_any_size(window_) || window_->size() == client) {
        put_back_.stop();
        return;
    }
    if (window_->size() == last_set_) {
        // A new frame around a window of the size set last is no user's
        // doing; fitting it at once spares the user a second resize later.
        put_back();
        return;
    }
    put_back_.start(kSettleMilliseconds);
}

void OuterSizeKeeper::put_back() {
    if (takes_any_size(window_)) {
        return;
    }
    last_set_ = client_size();
    if (window_->size() != last_set_) {
        window_->resize(last_set_);
    }
}

} // namespace kesvane
