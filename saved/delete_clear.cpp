// Deleting the selected saved number, and clearing the store.
#include "saved/saved_numbers.h"

#include "saved/store/store_location.h"

#include "text/gbk_codec.h"

namespace kesvane {

void SavedNumbers::delete_selected() {
    int row = selected_row();
    if (row < 0) {
        // Nothing to ask about: say what is missing, as the edit window does.
        notices_.tell(gbk("请选择想要删除的单号"), gbk("提示"), Tone::exclamation);
        return;
    }
    if (!notices_.ask(gbk("您确认删除单号吗？"), gbk("删除提示"), Tone::exclamation)) {
        return;
    }
    const TrackingRecord chosen = rows_->record(row);
    if (catch_up_with_file()) {
        // The same number is deleted where the file holds it now.
        row = row_showing(chosen, row);
        if (row < 0) {
            notices_.tell(
                gbk("该单号已被其他程序修改或删除，没有删除。列表已显示单号文件现在的内容。"),
                gbk("删除失败"), Tone::exclamation);
            return;
        }
    }
    Done deleted = store_.open(store_path());
    if (deleted) {
        // A list that no longer matches the store must not lead to deleting
        // another record.
        const bool found = store_.count_records() > row && store_.go_to_record(row + 1) &&
                           store_.read_record() == chosen;
        if (!found) {
            deleted = Failure{FailureKind::refused, "the row's record is not in the store", 0};
        } else if (deleted = store_.mark_deleted(); deleted) {
            deleted = store_.purge_marked();
        }
    }
    // Closed on every path: the next operation opens the store again.
    store_.close();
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
    Done cleared = store_.open(store_path());
    if (cleared) {
        cleared = store_.clear();
    }
    store_.close();
    if (cleared) {
        notices_.tell(gbk("已全部删除！"), gbk("删除成功"), Tone::information);
    } else {
        log_store_failure("clearing the store", cleared.failure());
        notices_.tell(gbk("全部删除失败！"), gbk("删除失败"), Tone::information);
    }
    reload();
}

} // namespace kesvane
