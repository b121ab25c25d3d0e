// The saved numbers as the main window shows them: the list `超级列表框1`,
// its popup, the add and edit windows, delete and clear, sorting by a
// column, dragging a row to another place, export and import, and the
// automatic save of queried numbers. Row r of the list shows record r + 1
// of the store.
#pragma once

#include "saved/core/drag_state.h"
#include "base/notices.h"
#include "text/outcome.h"
#include "saved/core/sort_state.h"

#include <QDate>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <string>

class QAction;
class QMenu;
class QPoint;
class QTableWidget;

namespace kesvane {

class StoreWatcher;

// What the saved numbers work on; never null.
struct SavedControls {
    QTableWidget* list;
    // The "保存列表" popup, opened by a right click in the list.
    QMenu* popup;
    // The checkable item "自动保存单号".
    QAction* auto_save;
};

class SavedNumbers : public QObject {
    Q_OBJECT

public:
    // Takes the list's mouse and key events.
    SavedNumbers(const SavedControls& controls, Notices& notices, QObject* parent = nullptr);

    QTableWidget* list() const { return controls_.list; }

    // Fills the list from the store.
    void reload();

    // From now on the list follows its file (store_watcher.h): a change
    // another program makes to the store is shown within a moment, keeping
    // the selected number and the scroll position; a store that turns
    // unreadable is told once and the rows stay. Started once the window
    // is on screen.
    void follow_store();

    // A left click in the list: the selected row is chosen.
    void choose_selected_row();
    void open_popup(const QPoint& global_position);

    // Menu "自动保存单号".
    void toggle_auto_save();
    bool auto_save_enabled() const;
    // A query passed its checks: with automatic saving on, `number` is saved
    // with `company` unless a row already begins with it. Nothing is told.
    void number_queried(const std::string& number, const std::string& company);

    // The add and edit windows; the edit window for the selected row, or a
    // notice that none is selected. The window being shown, for tests.
    void open_add_window();
    void open_edit_window();
    QDialog* open_number_window() const { return shown_window_.data(); }

    // Delete with the popup or the Delete key, and "全部删除".
    void delete_selected();
    void clear_all();

    // A click on column `column`'s header.
    void sort_by_column(int column);
    // The left button went down, the pointer moved (rows' area coordinates),
    // the left button came up.
    void begin_row_drag();
    void track_row_drag(const QPoint& at);
    void drop_dragged_row();

    // Menu "导出单号(&E)…" and "导入单号(&I)…": a file dialog, then the
    // steps below. Every outcome of those is told; true when the file was
    // written, or records were added.
    void export_numbers();
    void import_numbers();
    bool export_to(const QString& path);
    bool import_from(const QString& path);

signals:
    // A saved row was chosen; texts GBK.
    void rowChosen(const std::string& number, const std::string& company);

private:
    void run_number_window(QDialog* window);
    // A store step failed: the cause goes to the log, the words to the user
    // are the caller's.
    void log_store_failure(const char* what, const Failure& failure) const;
    // Following the store: follow_store.cpp.
    void connect_store_watcher();
    // A reload now would spoil what the user is doing: an add or edit
    // window, a box, a drag.
    bool list_busy() const;
    void store_changed_on_disk();

    SavedControls controls_;
    Notices& notices_;
    SortState sort_;
    DragState drag_;
    QPointer<QDialog> shown_window_;
    StoreWatcher* store_watcher_ = nullptr;
};

// The file name the export proposes on `day`.
QString export_file_name(const QDate& day);

// Whether the left mouse button is down at this moment (not as an event
// reported it).
bool left_button_down_now();

} // namespace kesvane
