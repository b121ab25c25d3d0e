// The probe that sees a window's first frame reach the X server.
#pragma once

#include <QObject>

#include <cstdint>

class QWidget;
class QWindow;

namespace kesvane::bench {

// Reports "frame <monotonic micros>" once the window's first exposure has
// been painted and the X server has carried it out. The probe handles that
// exposure itself, ahead of whatever the program queued behind it. Install
// after show(), so that it sees the exposure before the program's own
// filters do.
class FrameProbe : public QObject {
    Q_OBJECT

public:
    FrameProbe(QWidget* window, bool quit_after);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWindow* native_;
    bool quit_after_;
};

} // namespace kesvane::bench
