#include "app/first_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kesvane {

namespace {

// Watches the widget until it has a native window, then that window until
// its first exposure. The exposure is painted and flushed while the event is
// handled; the action is queued behind it so that the frame comes first.
class FirstFrameWatch : public QObject {
    Q_OBJECT

public:
    FirstFrameWatch(QWidget* window, std::function<void()> action)
        : QObject(window), window_(window), action_(std::move(action)) {
        window->installEventFilter(this);
        watch_native_window();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            watch_native_window();
        } else if (watched == native_ && event->type() == QEvent::Expose && !done_) {
            // The exposure has not been handled yet; isExposed() already
            // says whether it brings the window on screen.
            if (native_->isExposed()) {
                done_ = true;
                QTimer::singleShot(0, this, [this] {
                    action_();
                    deleteLater();
                });
            }
        }
        return false;
    }

private:
    void watch_native_window() {
        QWindow* native = window_->windowHandle();
        if (native == nullptr || native == native_) {
            return;
        }
        if (native_) {
            native_->removeEventFilter(this);
        }
        native_ = native;
        native_->installEventFilter(this);
    }

    QWidget* window_;
    QPointer<QWindow> native_;
    std::function<void()> action_;
    bool done_ = false;
};

} // namespace

void after_first_frame(QWidget* window, std::function<void()> action) {
    new FirstFrameWatch(window, std::move(action));
}

} // namespace kesvane

#include "first_frame.moc"
