// Dragging a saved number to another row: the pointer, the row under it,
// and the store rewritten in the new order at the drop.
#include "saved/saved_numbers.h"

#include "saved/store/store_location.h"

#include "text/gbk_codec.h"

#include <QTableView>

#include <algorithm>

namespace kesvane {

void SavedNumbers::begin_row_drag() {
    // Among found rows a drop would have no clear place among the stored.
    if (!shown_->finding()) {
        begin_drag(drag_);
    }
    // The list then selects the row under the pointer. A press that misses
    // the rows must leave none selected, as in the list the program was made
    // for; Qt would keep the previous selection.
    controls_.list->clearSelection();
}

void SavedNumbers::track_row_drag(const QPoint& at) {
    if (drag_.drag_target == 0) {
        return;
    }
    QTableView* list = controls_.list;
    const QModelIndex hit = list->indexAt(at);
    PointerSample sample;
    sample.left_button_down = left_button_down_now();
    sample.in_list = list->viewport()->rect().contains(at);
    // Rows as the list shows them, until the drop.
    sample.selected_row = selected_shown_row();
    sample.hit_row = hit.isValid() ? hit.row() : -1;
    sample.row_count = shown_->rowCount();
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
        list->scrollTo(shown_->index(step.scroll_to_row, 0), QAbstractItemView::EnsureVisible);
    }
}

void SavedNumbers::drop_dragged_row() {
    const DropStep step = drop_drag(drag_);
    if (!step.move) {
        return;
    }
    controls_.list->viewport()->unsetCursor();
    // Rows set aside between the two stay where they are among the stored.
    int from = shown_->source_row(step.from);
    int to = shown_->source_row(step.to);
    if (from < 0 || to < 0) {
        return;
    }
    const TrackingRecord dragged = rows_->record(from);
    if (catch_up_with_file()) {
        // Another writer changed the file during the drag: the dragged
        // record moves among what the file holds now, unless it is gone.
        from = row_showing(dragged, from);
        if (from < 0) {
            notices_.tell(
                gbk("拖动的单号已被其他程序修改或删除，没有移动。列表已显示单号文件现在的内容。"),
                gbk("提示"), Tone::exclamation);
            return;
        }
        to = std::min(to, rows_->count() - 1);
    }
    rows_->move_row(from, to);

    // A failed rewrite leaves the store as it was; the reload shows that.
    Done written = store_.open(store_path());
    if (written) {
        written = rewrite_from_list();
    }
    if (!written) {
        log_store_failure("writing the dragged rows", written.failure());
    }
    store_.close();
    reload();
}

} // namespace kesvane
