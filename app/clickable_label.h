// A label that reports a click with the left button, for the part of the
// status bar whose words can be acted on (a suggested courier).
#pragma once

#include <QLabel>

namespace kesvane {

class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    // The left button went down and came up again over the label.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace kesvane
