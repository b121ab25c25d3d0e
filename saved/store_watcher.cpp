#include "saved/store_watcher.h"

#include "saved/store/record_store.h"
#include "saved/store/store_location.h"

#include "base/log_categories.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include <filesystem>

namespace kesvane {

namespace {

// While the list is busy, it is asked again this often.
constexpr int kBusyRetryMs = 100;

std::optional<StoreFingerprint> fingerprint_now(const std::string& path) {
    Outcome<StoreFingerprint> print = fingerprint_file(path);
    if (!print) {
        return std::nullopt;
    }
    return print.value();
}

QString local_path(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

} // namespace

StoreWatcher::StoreWatcher(std::function<bool()> busy, QObject* parent)
    : QObject(parent), busy_(std::move(busy)) {
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &StoreWatcher::check);
}

void StoreWatcher::remember() {
    const std::string path = store_path();
    if (!path.empty()) {
        known_ = fingerprint_now(path);
        unsound_.reset();
    }
}

bool StoreWatcher::file_as_remembered() const {
    return fingerprint_now(store_path()) == known_;
}

void StoreWatcher::start() {
    const std::string path = store_path();
    if (started() || path.empty()) {
        return;
    }
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &StoreWatcher::settle);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &StoreWatcher::settle);
    watch_paths();
    check();
}

void StoreWatcher::watch_paths() {
    const std::string path = store_path();
    const QString file = local_path(path);
    const QString folder = local_path(std::filesystem::path(path).parent_path().string());
    if (!watcher_->directories().contains(folder) && QFileInfo::exists(folder)) {
        watcher_->addPath(folder);
    }
    // A rename over the file or its removal ends the watch on it; the file
    // now at the path is watched afresh.
    if (!watcher_->files().contains(file) && QFileInfo::exists(file)) {
        watcher_->addPath(file);
    }
}

void StoreWatcher::settle() {
    watch_paths();
    // Not restarted by later signs: a writer that never pauses is still
    // followed, a look at a time.
    if (!settle_.isActive()) {
        settle_.start(kSettleMs);
    }
}

void StoreWatcher::check() {
    if (busy_ && busy_()) {
        // Said, so that one can tell a look put off from no look.
        qCDebug(lcStore, "the list is busy; the store is looked at again later");
        settle_.start(kBusyRetryMs);
        return;
    }
    const std::string path = store_path();
    const std::optional<StoreFingerprint> now = fingerprint_now(path);
    if (now == known_) {
        // Said, so that one can tell a look that found nothing from no look.
        qCDebug(lcStore, "the store on disk is what the list shows");
        return;
    }
    if (!now) {
        // Gone, or not a file: the list stays; a file that comes back is a
        // change of the folder and is looked at then.
        qCInfo(lcStore, "the store is gone from its place; the list stays as it is");
        known_ = now;
        return;
    }
    RecordStore store;
    const Done opened = store.open(path);
    store.close();
    if (!opened) {
        if (unsound_ != now) {
            // Perhaps a writer is still at work: look once more before
            // calling the file broken.
            unsound_ = now;
            settle_.start(kSettleMs);
            return;
        }
        known_ = now;
        unsound_.reset();
        log_failure(lcStore(), "following the store", opened.failure());
        if (!told_broken_) {
            told_broken_ = true;
            emit broke(path, opened.failure());
        }
        return;
    }
    told_broken_ = false;
    unsound_.reset();
    qCInfo(lcStore, "the store changed on disk; the list follows");
    emit changed();
}

} // namespace kesvane
