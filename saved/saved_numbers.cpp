#include "saved/saved_numbers.h"

#include "saved/find_bar.h"
#include "saved/saved_list_events.h"
#include "saved/store_watcher.h"

#include "base/log_categories.h"
#include "saved/store/store_location.h"

#include "text/gbk_text.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

namespace kesvane {

namespace {

// The titles the list was built with, taken from the model it came with.
QStringList column_titles(const QTableView* list) {
    QStringList titles;
    const QAbstractItemModel* built = list->model();
    for (int column = 0; built != nullptr && column < built->columnCount(); ++column) {
        titles << built->headerData(column, Qt::Horizontal).toString();
    }
    return titles;
}

} // namespace

SavedNumbers::SavedNumbers(const SavedControls& controls, Notices& notices, QObject* parent)
    : QObject(parent), controls_(controls), notices_(notices),
      // The view may outlive this object as it closes: the model lives as
      // long as the view.
      rows_(new SavedRowsModel(column_titles(controls.list), controls.list)),
      shown_(new SavedRowsFilter(*rows_, controls.list)) {
    QTableView* list = controls_.list;
    // A new model resets the header's sections to their default widths.
    std::vector<int> widths;
    for (int column = 0; column < rows_->columnCount(); ++column) {
        widths.push_back(list->columnWidth(column));
    }
    QAbstractItemModel* built = list->model();
    QItemSelectionModel* built_selection = list->selectionModel();
    list->setModel(shown_);
    delete built_selection;
    if (built != nullptr && built->parent() == list) {
        delete built;
    }
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        list->setColumnWidth(column, widths[static_cast<size_t>(column)]);
    }
    built_widths_ = widths;
    new SavedListEvents(list, *this);
    connect_store_watcher();
    new FindKeyWatcher(list, [this] { open_find_bar(); });
}

void SavedNumbers::log_store_failure(const char* what, const Failure& failure) const {
    log_failure(lcStore(), what, failure);
}

int SavedNumbers::selected_shown_row() const {
    const QItemSelectionModel* selection = controls_.list->selectionModel();
    if (selection == nullptr) {
        return -1;
    }
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int SavedNumbers::selected_row() const {
    const int shown = selected_shown_row();
    return shown < 0 ? -1 : shown_->source_row(shown);
}

void SavedNumbers::show_row(int row) {
    if (row < 0 || row >= rows_->count()) {
        return;
    }
    if (shown_->shown_row(row) < 0 && shown_->finding()) {
        close_find_bar();
    }
    const int shown = shown_->shown_row(row);
    if (shown < 0) {
        return;
    }
    controls_.list->selectRow(shown);
    controls_.list->scrollTo(shown_->index(shown, 0));
}

bool SavedNumbers::reload() {
    // Before reading: a change that comes in between is then seen as one.
    store_watcher_->remember();
    // A store that cannot be read leaves the rows as they are; start-up has
    // said so once already, and a store that broke later is told by the
    // watcher.
    Outcome<std::vector<TrackingRecord>> records = read_store_file(store_path());
    if (!records) {
        log_store_failure("reading the saved numbers", records.failure());
        return false;
    }
    qCInfo(lcStore, "the saved list shows %zu records of the store", records.value().size());
    rows_->show_records(std::move(records).value());
    return true;
}

bool SavedNumbers::catch_up_with_file() {
    if (store_watcher_->file_as_remembered()) {
        return false;
    }
    store_watcher_->remember();
    Outcome<std::vector<TrackingRecord>> records = read_store_file(store_path());
    if (!records) {
        // The rows stay; the write that follows finds the store as broken.
        log_store_failure("reading the store before writing", records.failure());
        return true;
    }
    qCInfo(lcStore,
           "another writer changed the store: the list takes its %zu records before writing",
           records.value().size());
    const ListPlace kept = place();
    rows_->show_records(std::move(records).value());
    restore_place(kept);
    return true;
}

int SavedNumbers::row_showing(const TrackingRecord& record, int near_row) const {
    return nearest_row(rows_->records(), near_row,
                       [&record](const TrackingRecord& shown) { return shown == record; });
}

Done SavedNumbers::rewrite_from_list() {
    const std::vector<TrackingRecord>& shown = rows_->records();
    const int stored = store_.count_records();
    if (stored <= static_cast<int>(shown.size())) {
        return store_.rewrite(shown);
    }
    std::vector<TrackingRecord> records = shown;
    for (int n = static_cast<int>(shown.size()) + 1; n <= stored; ++n) {
        store_.go_to_record(n);
        records.push_back(store_.read_record());
    }
    return store_.rewrite(records);
}

void SavedNumbers::choose_selected_row() {
    const int row = selected_row();
    if (row < 0) {
        return;
    }
    const TrackingRecord record = rows_->record(row);
    emit rowChosen(record.number, record.company);
}

void SavedNumbers::open_popup(const QPoint& global_position) {
    controls_.popup->popup(global_position);
}

void SavedNumbers::toggle_auto_save() {
    controls_.auto_save->setChecked(!controls_.auto_save->isChecked());
}

bool SavedNumbers::auto_save_enabled() const {
    return controls_.auto_save->isChecked();
}

void SavedNumbers::number_queried(const std::string& number, const std::string& company) {
    if (!auto_save_enabled()) {
        return;
    }
    // The number is looked for among what the file holds now.
    catch_up_with_file();
    for (int row = 0; row < rows_->count(); ++row) {
        if (starts_with_text(rows_->cell(row, 0), number)) {
            return;
        }
    }
    // The automatic save tells nothing: a number that could not be saved is
    // simply not in the list the reload shows. Every step is tried.
    const Done opened = store_.open(store_path());
    if (!opened) {
        log_store_failure("opening the store", opened.failure());
    }
    Done saved;
    for (Done step : {store_.append_blank(), store_.write_field(number_field(), number),
                      store_.write_field(company_field(), company)}) {
        if (saved && !step) {
            saved = std::move(step);
        }
    }
    store_.close();
    if (!saved) {
        log_store_failure("saving a queried number", saved.failure());
    }
    reload();
    if (states_shown_) {
        fit_columns_to_states(true);
        return;
    }
    controls_.list->setColumnWidth(2, 120);
    controls_.list->setColumnWidth(1, 60);
}

bool left_button_down_now() {
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

} // namespace kesvane
