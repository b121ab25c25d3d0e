// The saved numbers as the main window shows them: the list `超级列表框1`,
// its popup, the add and edit windows, delete and clear, sorting by a
// column, dragging a row to another place, export and import, and the
// automatic save of queried numbers. Row r of the list shows record r + 1
// of the store. Before anything the list does is written, the file is
// checked against the bytes the list last showed: when another writer
// changed it, the list shows the file first and the action applies to what
// the file holds now, or is refused with a word to the user; what another
// writer put there is never written over.
#pragma once

#include "base/notices.h"
#include "saved/core/drag_state.h"
#include "saved/core/sort_state.h"
#include "saved/list_place.h"
#include "saved/saved_rows_filter.h"
#include "saved/saved_rows_model.h"
#include "saved/store/record_store.h"
#include "text/outcome.h"

#include <QDate>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QTableView;

namespace kesvane {

class FindBar;
class StoreWatcher;

// What a batch add did: numbers written, and numbers left out because the
// file held them already.
struct BatchAdded {
    int added = 0;
    int skipped = 0;
};

// What the saved numbers work on; never null.
struct SavedControls {
    // The view of the rows; the model under it is made here.
    QTableView* list;
    // The "保存列表" popup, opened by a right click in the list.
    QMenu* popup;
    // The checkable item "自动保存单号".
    QAction* auto_save;
};

class SavedNumbers : public QObject {
    Q_OBJECT

public:
    // Puts the rows' model under the list, keeping its column titles and
    // widths, and takes the list's mouse and key events.
    SavedNumbers(const SavedControls& controls, Notices& notices, QObject* parent = nullptr);

    QTableView* list() const { return controls_.list; }
    // The rows as stored, and the rows the list shows of them (a find's,
    // less the ones set aside). Row numbers given to and by this class are
    // those of the rows as stored.
    SavedRowsModel& rows() const { return *rows_; }
    SavedRowsFilter& shown() const { return *shown_; }
    // The selected row, -1 when none is.
    int selected_row() const;
    // Selects `row` and scrolls it into view; a find that hides it ends.
    void show_row(int row);

    // Ctrl+F and the popup's "查找…": the find bar under the list, the list
    // giving it room. Esc in the bar closes it and shows every row again.
    void open_find_bar();
    void close_find_bar();
    FindBar* find_bar() const { return find_bar_; }
    // With states shown (an account), the number column is wide enough for
    // a 15-character number and the 公司 column for a picture and a
    // four-character name, the note taking the rest of the columns' width;
    // without, the columns are as the list was built. An automatic save
    // keeps these widths.
    void fit_columns_to_states(bool states_shown);
    // Parcels signed for more than `days` ago leave the list (0: none do);
    // the popup's "显示已签收" shows them again.
    void set_aside_after(int days);
    void show_set_aside(bool shown);
    // Whether `row` of the model is one the list sets aside (shown or not).
    bool is_set_aside(int row) const;

    // Fills the list from the store. When the store cannot be read, the rows
    // stay as they are and false comes back.
    bool reload();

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

    // The batch add window: the numbers the file holds now (the rows', when
    // it cannot be read), and `records` added after what the file holds
    // with one store write, all or none. A number the file holds already is
    // left out. The list then shows the file, the last new row selected.
    // Nothing is told.
    std::vector<std::string> stored_numbers() const;
    Outcome<BatchAdded> add_records(std::vector<TrackingRecord> records);

signals:
    // A saved row was chosen; texts GBK.
    void rowChosen(const std::string& number, const std::string& company);

private:
    void run_number_window(QDialog* window);
    // Writes `edited` over the record the edit window showed (`shown`, read
    // as record `record_number`), wherever the file holds it now.
    Done save_edit(const std::optional<TrackingRecord>& shown, int record_number,
                   const TrackingRecord& edited);
    // Before writing what the list shows: when the file no longer holds
    // what the list last showed, the list shows the file now, keeping the
    // user's place, and true comes back.
    bool catch_up_with_file();
    // The row showing `record`, of several the one nearest `near_row`; -1
    // when none does.
    int row_showing(const TrackingRecord& record, int near_row) const;
    // Writes the rows in list order with one whole-store rewrite; records
    // beyond the rows (added by another writer meanwhile) are kept after
    // them.
    Done rewrite_from_list();
    ListPlace place() const;
    void restore_place(const ListPlace& place);
    // A store step failed: the cause goes to the log, the words to the user
    // are the caller's.
    void log_store_failure(const char* what, const Failure& failure) const;
    // Following the store: follow_store.cpp.
    void connect_store_watcher();
    // A reload now would spoil what the user is doing: an add or edit
    // window, a box, a drag.
    bool list_busy() const;
    void store_changed_on_disk();

    // The selected row among the rows shown, -1 when none is.
    int selected_shown_row() const;

    SavedControls controls_;
    Notices& notices_;
    SavedRowsModel* rows_;
    SavedRowsFilter* shown_;
    FindBar* find_bar_ = nullptr;
    // The list's height before the find bar took its share.
    int list_height_ = 0;
    // The columns' widths as the list was built.
    std::vector<int> built_widths_;
    bool states_shown_ = false;
    RecordStore store_;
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
