// Sorting the saved list by a column: the rows, the header pictures, and the
// store written in the new order.
#include "saved/saved_numbers.h"

#include "saved/header_pictures.h"
#include "saved/core/row_order.h"
#include "saved/saved_rows.h"
#include "saved/store_watcher.h"

#include "saved/store/record_store.h"
#include "saved/store/store_location.h"

#include <QTableWidget>

namespace kesvane {

void SavedNumbers::sort_by_column(int column) {
    QTableWidget* list = controls_.list;
    if (column < 0 || column >= list->columnCount()) {
        return;
    }
    const HeaderClick click = click_header(sort_, column, list->rowCount());
    if (click.sort) {
        reorder_saved_rows(
            list, collated_order(saved_column_texts(list, column), click.ascending, QLocale()));
        if (click.remove_picture_from >= 0) {
            list->horizontalHeaderItem(click.remove_picture_from)->setIcon(QIcon());
        }
        list->horizontalHeaderItem(click.picture_column)->setIcon(header_picture(click.picture));
    }

    const Done opened = open_store(store_path());
    // An empty list may only mean that the store could not be read when it
    // was filled: it never empties the store.
    if (opened && list->rowCount() > 0) {
        // As writing each row's fields over its record: the records keep
        // their serials. Failures go unreported, as the writes' would.
        const Done written = write_store_in_place(list);
        if (!written) {
            log_store_failure("writing the sorted rows", written.failure());
        }
    } else if (!opened) {
        log_store_failure("opening the store", opened.failure());
    }
    close_store();
    // No reload follows: the rows already show what was written.
    store_watcher_->remember();
}

} // namespace kesvane
