// The follow-up's state file: reading it at start, counting asks in it
// under the lock that copies share, and writing it after changes.
#include "saved/parcel_follower.h"

#include "base/log_categories.h"
#include "saved/follow/follow_couriers.h"
#include "saved/follow/state_file.h"
#include "saved/saved_rows_model.h"
#include "saved/state_saver.h"
#include "saved/store/store_location.h"

#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QTimer>

namespace kesvane {

void ParcelFollower::start_up() {
    if (!available_ || started_) {
        return;
    }
    started_ = true;
    const StatePlace place = state_place_for(store_path());
    state_path_ = place.path;
    if (!state_path_.empty()) {
        auto loaded = load_state_file(state_path_, system_follow_time());
        if (loaded && loaded.value().newer) {
            tell_newer_file();
        } else if (loaded) {
            book_ = std::move(loaded.value().book);
            state_usable_ = true;
            if (!loaded.value().set_aside_as.empty()) {
                log_failure(lcStore(), "reading the parcel state file",
                            loaded.value().set_aside_because);
                // Once the window is up, so that the box is not hidden behind it.
                QTimer::singleShot(0, this, [this, name = loaded.value().set_aside_as] {
                    notices_.tell_aside(gbk("单号状态文件已损坏，已改名保存为 ") + name +
                                            gbk("。各单号的状态将在下次刷新时重新查询。"),
                                        gbk("单号状态"), Tone::exclamation);
                });
            }
        } else {
            log_failure(lcStore(), "reading the parcel state file", loaded.failure());
        }
        saver_ = std::make_unique<StateSaver>(this, state_path_);
    }
    if (place.away_from_store) {
        qCInfo(lcStore, "the store's folder cannot be written: the parcel states go to %s",
               state_path_.c_str());
        QTimer::singleShot(0, this, [this] {
            emit progressText(QString::fromUtf8("单号文件所在的文件夹不能写入，单号状态保存在 ") +
                              QString::fromUtf8(state_path_.c_str()));
        });
    }
    remember_listed();
    // The rows already shown get their pictures too.
    list_->set_look([this](int, const TrackingRecord& record) { return look(record); });
}

AccountAskCounter ParcelFollower::ask_counter() {
    return [](const std::string& company_code, const std::string& gbk_number) {
        const std::string path = state_file_path();
        if (path.empty() || gbk_number.empty()) {
            return;
        }
        const Done counted =
            count_ask(path, FollowKey{gbk_to_utf8(gbk_number), company_code}, system_follow_time());
        if (!counted) {
            log_failure(lcStore(), "counting an ask in the parcel state file", counted.failure());
        }
    };
}

void ParcelFollower::tell_newer_file() {
    book_.entries.clear();
    state_usable_ = false;
    newer_file_ = true;
    if (newer_told_) {
        return;
    }
    newer_told_ = true;
    qCInfo(lcStore, "%s was written by a later version: it is left as it is", state_path_.c_str());
    QTimer::singleShot(0, this, [this] {
        notices_.tell_aside(gbk("单号状态文件 ") + utf8_to_gbk(state_path_) +
                                gbk(" 由较新版本的 Kesvane 写入，本版本不读取也不改写它，"
                                    "因此不显示各单号的状态，也不刷新。"),
                            gbk("单号状态"), Tone::exclamation);
    });
}

void ParcelFollower::remember_listed() {
    for (const TrackingRecord& record : list_->records()) {
        if (auto key = follow_key(record)) {
            listed_.insert(std::move(*key));
        }
    }
}

void ParcelFollower::reload() {
    if (!saver_) {
        return;
    }
    // What this copy knows is on disk first; then the file holds all of it
    // and what other copies (or a person) wrote since.
    finish_writing();
    auto loaded = load_state_file(state_path_, system_follow_time());
    if (!loaded) {
        log_failure(lcStore(), "reading the parcel state file", loaded.failure());
        return;
    }
    if (loaded.value().newer) {
        tell_newer_file();
        return;
    }
    if (newer_file_) {
        return;
    }
    // A file set aside or cut short drops no entry: entries go only with
    // their rows.
    for (auto& [key, entry] : loaded.value().book.entries) {
        book_.entries[key] = std::move(entry);
    }
    state_usable_ = true;
}

void ParcelFollower::write_soon() {
    if (!write_timer_.isActive()) {
        write_timer_.start();
    }
}

void ParcelFollower::write_now() {
    write_timer_.stop();
    if (!saver_ || !state_usable_) {
        return;
    }
    // Entries go with the rows this copy listed and no longer does: deleted
    // here, or by another copy whose change the list has taken in.
    std::set<FollowKey> dropped = listed_;
    for (const TrackingRecord& record : list_->records()) {
        if (const auto key = follow_key(record)) {
            dropped.erase(*key);
        }
    }
    saver_->save(book_, std::move(dropped), system_follow_time());
}

void ParcelFollower::end_at_shutdown() {
    closing_ = true;
    stop();
    finish_writing();
}

void ParcelFollower::finish_writing() {
    if (write_timer_.isActive()) {
        write_now();
    }
    if (saver_) {
        saver_->wait();
    }
}

} // namespace kesvane
