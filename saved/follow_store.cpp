// The saved list following its file: the watcher's reports turned into a
// reload that keeps the user's place, or a notice that the store broke.
#include "saved/saved_numbers.h"

#include "saved/store/store_startup.h"
#include "saved/store_watcher.h"

#include "text/gbk_codec.h"

#include <QApplication>

namespace kesvane {

void SavedNumbers::connect_store_watcher() {
    store_watcher_ = new StoreWatcher([this] { return list_busy(); }, this);
    connect(store_watcher_, &StoreWatcher::changed, this, &SavedNumbers::store_changed_on_disk);
    connect(store_watcher_, &StoreWatcher::broke, this,
            [this](const std::string& path, const Failure&) {
                // As at start-up, but the rows read before stay on screen.
                notices_.tell(store_broke_notice(path), gbk("单号文件"), Tone::exclamation);
            });
}

void SavedNumbers::follow_store() {
    store_watcher_->start();
}

bool SavedNumbers::list_busy() const {
    // A drag lasts while the button is down; a plain click leaves the drag
    // state begun, so the state alone says too little.
    return shown_window_ || QApplication::activeModalWidget() != nullptr ||
           (drag_.drag_target != 0 && left_button_down_now());
}

void SavedNumbers::store_changed_on_disk() {
    const ListPlace kept = place();
    reload();
    restore_place(kept);
}

} // namespace kesvane
