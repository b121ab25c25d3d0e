// Enter presses the default button from anywhere in the main window but the
// browser pane, whose pages take their own keys: the focused push button if
// there is one, else Query or Refresh, whichever carries the default style
// (Query when both do).
#pragma once

#include <QObject>

class QPushButton;

namespace kesvane {

class DefaultButtonKeys : public QObject {
    Q_OBJECT

public:
    DefaultButtonKeys(QPushButton* query, QPushButton* refresh, QObject* parent);

    // Watches `widget`'s keys.
    void watch(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* query_;
    QPushButton* refresh_;
};

} // namespace kesvane
