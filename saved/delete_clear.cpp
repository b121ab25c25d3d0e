// Deleting the selected saved number, and clearing the store.
#include "saved/saved_numbers.h"
#include "saved/saved_rows.h"

#include "saved/store/record_store.h"
#include "saved/store/store_location.h"

#include "text/gbk_codec.h"

namespace kesvane {

namespace {

// Whether the current record holds what the list shows in `row`: a list
// that no longer matches the store must not lead to deleting another record.
bool current_record_shows(QTableWidget* list, int row) {
    return read_record() == saved_row(list, row);
}

} // namespace

void SavedNumbers::delete_selected() {
    const int row = selected_saved_row(controls_.list);
    if (row < 0) {
        // Nothing to ask about: say what is missing, as the edit window does.
        notices_.tell(gbk("请选择想要删除的单号"), gbk("提示"), Tone::exclamation);
        return;
    }
    if (!notices_.ask(gbk("您确认删除单号吗？"), gbk("删除提示"), Tone::exclamation)) {
        return;
    }
    Done deleted = open_store(store_path());
    if (deleted) {
        const bool found =
            count_records() > row && go_to_record(row + 1) && current_record_shows(list(), row);
        if (!found) {
            deleted = Failure{FailureKind::refused, "the row's record is not in the store", 0};
        } else if (deleted = mark_deleted(); deleted) {
            deleted = purge_marked();
        }
    }
    // Closed on every path: the next operation opens the store again.
    close_store();
    if (!deleted) {
        log_store_failure("deleting a number", deleted.failure());
        notices_.tell(gbk("删除失败！"), gbk("删除失败"), Tone::information);
        return;
    }
    notices_.tell(gbk("删除成功！"), gbk("删除成功"), Tone::information);
    reload();
}

void SavedNumbers::clear_all() {
    if (!notices_.ask(gbk("是否清空数据库？"), gbk("全部删除提示"), Tone::exclamation)) {
        return;
    }
    Done cleared = open_store(store_path());
    if (cleared) {
        cleared = clear_store();
    }
    close_store();
    if (cleared) {
        notices_.tell(gbk("已全部删除！"), gbk("删除成功"), Tone::information);
    } else {
        log_store_failure("clearing the store", cleared.failure());
        notices_.tell(gbk("全部删除失败！"), gbk("删除失败"), Tone::information);
    }
    reload();
}

} // namespace kesvane
