// Window sizes given as outer sizes, frame and caption included. Where the
// window manager has framed a window, its client area is the outer size less
// the frame; without a frame (no window manager, or before the frame
// exists) the client area takes the whole size.
#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QTimer>

class QWidget;

namespace kesvane {

// The window manager's frame around a top-level window; empty while the
// window is hidden or not framed.
QMargins window_frame(const QWidget* window);

// The window's size with its frame: what the window manager draws.
QSize outer_size(const QWidget* window);

// Keeps a top-level window at a designed outer size. A fixed window cannot
// be resized at all. A maximisable one tells the window manager it may be
// resized, since window managers offer Maximize only to windows they may
// resize, and outside the maximised state puts any other size back, so that
// dragging its border does not resize it either.
class OuterSizeKeeper : public QObject {
    Q_OBJECT

public:
    enum class Resizing { Fixed, MaximiseOnly };

    // Owned by `window`. Sizes the window at once; it is placed by its caller.
    OuterSizeKeeper(QWidget* window, QSize outer, Resizing resizing);

    // The client size the window takes outside the maximised state.
    QSize client_size() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keep();
    void put_back();

    QWidget* window_;
    QSize outer_;
    Resizing resizing_;
    QSize last_set_;
    QTimer put_back_;
};

} // namespace kesvane
