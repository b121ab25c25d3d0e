// Sorting the saved list by a column: the rows, the header pictures, and the
// store written in the new order.
#include "saved/saved_numbers.h"

#include "saved/core/row_order.h"
#include "saved/header_pictures.h"
#include "saved/store_watcher.h"

#include "saved/store/store_location.h"

#include <QLocale>
#include <QTableView>

namespace kesvane {

void SavedNumbers::sort_by_column(int column) {
    if (column < 0 || column >= rows_->columnCount()) {
        return;
    }
    // What is sorted and written is what the file holds now.
    catch_up_with_file();
    const HeaderClick click = click_header(sort_, column, rows_->count());
    if (click.sort) {
        rows_->reorder(collated_order(rows_->column_texts(column), click.ascending, QLocale()));
        // Laid out at once, not when next painted: a scroll right after the
        // sort must reach the rows' new range.
        controls_.list->doItemsLayout();
        if (click.remove_picture_from >= 0) {
            rows_->set_header_picture(click.remove_picture_from, QIcon());
        }
        rows_->set_header_picture(click.picture_column, header_picture(click.picture));
    }

    const Done opened = store_.open(store_path());
    // An empty list may only mean that the store could not be read when it
    // was filled: it never empties the store.
    if (opened && rows_->count() > 0) {
        // As writing each row's fields over its record: the records keep
        // their serials. Failures go unreported, as the writes' would.
        const Done written = store_.write_in_place(rows_->records());
        if (!written) {
            log_store_failure("writing the sorted rows", written.failure());
        }
    } else if (!opened) {
        log_store_failure("opening the store", opened.failure());
    }
    store_.close();
    // No reload follows: the rows already show what was written.
    store_watcher_->remember();
}

} // namespace kesvane
