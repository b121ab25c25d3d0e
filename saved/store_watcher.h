// Follows the store file on disk while the program runs: another copy of
// the program, a synced folder or a restored backup may change
// `Danhao.edb`, and the saved list must then show what the file holds. The
// file and its folder are watched (a rewrite renames a new file over the
// old one); a short while after a change, the file's fingerprint is
// compared with the one of the bytes the program last read or wrote, and
// only a difference counts. The program's own writes are remembered, so
// they never count as a change.
#pragma once

#include "saved/store/store_fingerprint.h"
#include "text/outcome.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

class QFileSystemWatcher;

namespace kesvane {

class StoreWatcher : public QObject {
    Q_OBJECT

public:
    // While `busy` gives true (an open window, a drag), nothing is reported:
    // the check waits and runs as soon as it gives false again.
    explicit StoreWatcher(std::function<bool()> busy, QObject* parent = nullptr);

    // The store's bytes as they are now are the ones the list shows. Call
    // right before reading the store for the list, and after a write of the
    // program's own that no such read follows.
    void remember();
    // Whether the store holds the bytes last remembered (no file both
    // times counts as the same). Reads the whole file; reports nothing.
    bool file_as_remembered() const;

    // Starts watching the store and its folder, and checks once at once so
    // that a change since the last remember() is not missed. Nothing
    // happens without a store.
    void start();
    bool started() const { return watcher_ != nullptr; }

    // How long after the first sign of a change the file is looked at: a
    // writer is given the time to finish, and a burst of changes costs one
    // look.
    static constexpr int kSettleMs = 150;

signals:
    // The store now holds other records than the list shows; a sound store.
    void changed();
    // The store changed into a file that is no sound store (the same bytes
    // on two looks in a row, so no writer is still at work). Reported once
    // until the store is sound again; the list should stay as it is.
    void broke(const std::string& path, const Failure& failure);

private:
    void watch_paths();
    void settle();
    void check();

    std::function<bool()> busy_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer settle_;
    // The bytes the list shows; nullopt when there was no file to read.
    std::optional<StoreFingerprint> known_;
    // An unsound file seen once, waiting for the second look.
    std::optional<StoreFingerprint> unsound_;
    bool told_broken_ = false;
};

} // namespace kesvane
