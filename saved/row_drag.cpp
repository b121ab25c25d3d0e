// Dragging a saved number to another row: the pointer, the row under it,
// and the store rewritten in the new order at the drop.
#include "saved/saved_numbers.h"

#include "saved/core/row_order.h"
#include "saved/saved_rows.h"

#include "saved/store/record_store.h"
#include "saved/store/store_location.h"

#include <QTableWidget>

#include <numeric>

namespace kesvane {

void SavedNumbers::begin_row_drag() {
    begin_drag(drag_);
    // The list then selects the row under the pointer. A press that misses
    // the rows must leave none selected, as in the list the program was made
    // for; Qt would keep the previous selection.
    controls_.list->clearSelection();
}

void SavedNumbers::track_row_drag(const QPoint& at) {
    if (drag_.drag_target == 0) {
        return;
    }
    QTableWidget* list = controls_.list;
    const QModelIndex hit = list->indexAt(at);
    PointerSample sample;
    sample.left_button_down = left_button_down_now();
    sample.in_list = list->viewport()->rect().contains(at);
    sample.selected_row = selected_saved_row(list);
    sample.hit_row = hit.isValid() ? hit.row() : -1;
    sample.row_count = list->rowCount();
    const TrackStep step = track_drag(drag_, sample);
    if (!step.act) {
        return;
    }
    if (step.ended) {
        list->viewport()->unsetCursor();
        return;
    }
    if (step.move_pointer) {
        list->viewport()->setCursor(Qt::SizeAllCursor);
    }
    if (step.select_row >= 0) {
        list->selectRow(step.select_row);
    } else {
        list->clearSelection();
    }
    if (step.scroll_to_row >= 0) {
        list->scrollTo(list->model()->index(step.scroll_to_row, 0),
                       QAbstractItemView::EnsureVisible);
    }
}

void SavedNumbers::drop_dragged_row() {
    const DropStep step = drop_drag(drag_);
    if (!step.move) {
        return;
    }
    QTableWidget* list = controls_.list;
    list->viewport()->unsetCursor();
    std::vector<int> order(static_cast<size_t>(list->rowCount()));
    std::iota(order.begin(), order.end(), 0);
    move_element(order, step.from, step.to);
    reorder_saved_rows(list, order);

    // A failed rewrite leaves the store as it was; the reload shows that.
    Done written = open_store(store_path());
    if (written) {
        written = rewrite_store_from_list(list);
    }
    if (!written) {
        log_store_failure("writing the dragged rows", written.failure());
    }
    close_store();
    reload();
}

} // namespace kesvane
