// Keeps the courier list from choosing a courier by itself. A list view that
// gets the focus from the keyboard makes its first row current; for the
// courier list that would be 中通 without any highlight, and a query would
// then take it for the user's choice. Only a row the user highlights (a
// click or the arrow keys) becomes current. A click on an item's check box
// makes it the current item too, as on the check lists the program was
// designed for.
#pragma once

#include <QObject>

class QListWidget;
class QWidget;

namespace kesvane {

class CourierListFocus : public QObject {
    Q_OBJECT

public:
    // Installs itself on `list`, which owns it.
    explicit CourierListFocus(QListWidget* list);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_;
    // Kept, not asked of the list: events reach the filter while the list
    // is being destroyed, when it can no longer be asked.
    QWidget* viewport_;
    bool inside_ = false;
};

} // namespace kesvane
