// Writes the follow-up's state file off the GUI thread.
#pragma once

#include "base/log_categories.h"
#include "saved/follow/state_file.h"
#include "tasks/task.h"

#include <QObject>

#include <set>
#include <string>

namespace kesvane {

// Writes the state file in a task, so that a large file or a slow disk never
// holds up the window. One write at a time, in order.
class StateSaver {
public:
    StateSaver(QObject* context, std::string path) : context_(context), path_(std::move(path)) {}
    ~StateSaver() { wait(); }

    void save(FollowBook book, std::set<FollowKey> dropped, FollowTime now) {
        wait();
        // The write is never stopped half way: the program's end waits for it.
        last_ = run_task(
            context_,
            [path = path_, book = std::move(book), dropped = std::move(dropped),
             now](const StopToken&) mutable {
                const Done done = write_merged_state(path, book, dropped, now);
                if (!done) {
                    log_failure(lcStore(), "writing the parcel state file", done.failure());
                }
            },
            [] {});
    }

    void wait() { last_.wait(); }

private:
    QObject* context_;
    std::string path_;
    Task last_;
};

} // namespace kesvane
