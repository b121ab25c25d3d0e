// The saved list's mouse and key events: a press starts a drag, a movement
// tracks it, a left release drops the row and chooses it, a right release
// opens the popup, a double click edits, and the Delete key deletes.
#pragma once

#include <QObject>

class QTableView;
class QWidget;

namespace kesvane {

class SavedNumbers;

class SavedListEvents : public QObject {
    Q_OBJECT

public:
    // Installs itself on the list and its rows' area; owned by the list.
    SavedListEvents(QTableView* list, SavedNumbers& saved);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hands `event` to the list first, so that it selects the row under the
    // pointer, before the handler runs.
    void pass_on(QEvent* event);

    QTableView* list_;
    // Kept, not asked of the list: events reach the filter while the list
    // is being destroyed, when it can no longer be asked.
    QWidget* viewport_;
    SavedNumbers& saved_;
    bool passing_on_ = false;
};

} // namespace kesvane
