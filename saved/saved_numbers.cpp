#include "saved/saved_numbers.h"

#include "saved/saved_list_events.h"
#include "saved/saved_rows.h"
#include "saved/store_watcher.h"

#include "base/log_categories.h"
#include "saved/store/record_store.h"
#include "saved/store/store_location.h"

#include "text/gbk_text.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QTableWidget>

namespace kesvane {

SavedNumbers::SavedNumbers(const SavedControls& controls, Notices& notices, QObject* parent)
    : QObject(parent), controls_(controls), notices_(notices) {
    new SavedListEvents(controls_.list, *this);
    connect_store_watcher();
}

void SavedNumbers::log_store_failure(const char* what, const Failure& failure) const {
    log_failure(lcStore(), what, failure);
}

void SavedNumbers::reload() {
    // Before reading: a change that comes in between is then seen as one.
    store_watcher_->remember();
    // A store that cannot be opened shows as an empty list; start-up has
    // said so once already.
    const Done opened = open_store(store_path());
    if (!opened) {
        log_store_failure("reading the saved numbers", opened.failure());
    }
    std::vector<TrackingRecord> records = read_all_records();
    close_store();
    qCInfo(lcStore, "the saved list shows %zu records of the store", records.size());
    show_saved_rows(controls_.list, std::move(records));
}

void SavedNumbers::choose_selected_row() {
    const int row = selected_saved_row(controls_.list);
    if (row < 0) {
        return;
    }
    const TrackingRecord record = saved_row(controls_.list, row);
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
    QTableWidget* list = controls_.list;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (starts_with_text(saved_cell(list, row, 0), number)) {
            return;
        }
    }
    // The automatic save tells nothing: a number that could not be saved is
    // simply not in the list the reload shows. Every step is tried.
    const Done opened = open_store(store_path());
    if (!opened) {
        log_store_failure("opening the store", opened.failure());
    }
    Done saved;
    for (Done step : {append_blank(), write_field(number_field(), number),
                      write_field(company_field(), company)}) {
        if (saved && !step) {
            saved = std::move(step);
        }
    }
    if (!saved) {
        log_store_failure("saving a queried number", saved.failure());
    }
    reload();
    list->setColumnWidth(2, 120);
    list->setColumnWidth(1, 60);
}

bool left_button_down_now() {
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

} // namespace kesvane
