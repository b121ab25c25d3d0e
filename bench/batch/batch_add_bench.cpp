// 500 lines pasted into the batch add window of a program with 2,000 saved
// numbers, no kuaidi100 account, the stand-in behind every outside host:
// from the paste to the list showing the new rows. Each line names its
// courier or has a shape the offline rules know, so nobody is asked.
// Counted from outside: the renames onto the store file and the writes to
// it in place (inotify on its folder), and the requests the stand-in saw.
// Targets: one store write, no request, under 1 s.
#include "app/batch_window.h"
#include "app/main_window.h"
#include "app/settings/settings_holder.h"
#include "base/message_box.h"
#include "base/result_pane.h"
#include "config/settings.h"
#include "saved/saved_numbers.h"
#include "saved/saved_rows_model.h"
#include "saved/store/record_store.h"
#include "saved/store/store_location.h"
#include "text/qt_text.h"
#include "tools/standin/standin_sites.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

using namespace kesvane;

namespace {

// These are the rows seeded before the window opens and the lines pasted; the exit check expects
// exactly their sum in the list afterwards.
constexpr int kSaved = 2000;
constexpr int kLines = 500;

// The browser engine would dwarf what is measured: a pane that shows nothing.
class BlankPane : public ResultPane {
public:
    QWidget* widget() override { return &widget_; }
    void navigate(const std::string&) override {}
    void stop() override {}
    void command(int) override {}

private:
    QWidget widget_;
};

// Cycles four line shapes: tab-separated, comma-separated with an empty courier, space-separated,
// and comma plus space. Each number includes the line index under its own prefix, so all 500 are
// distinct.
QString pasted_lines() {
    QString text;
    for (int i = 0; i < kLines; ++i) {
        switch (i % 4) {
        case 0:
            text += QStringLiteral("75%1\t中通\t第 %2 件\n").arg(1000000000LL + i).arg(i);
            break;
        case 1:
            text += QStringLiteral("SF%1,,急件\n").arg(1000000000000LL + i);
            break;
        case 2:
            text += QStringLiteral("YT%1 圆通\n").arg(2000000000LL + i);
            break;
        default:
            text += QStringLiteral("DB%1, 德邦, 家具\n").arg(3000000 + i);
            break;
        }
    }
    return text;
}

struct StoreEvents {
    int renames = 0;
    int writes_in_place = 0;
};

// Drains the non-blocking inotify descriptor: read returns -1 once no events are left, which ends
// the loop. Each record is a fixed header followed by len bytes of name, so the cursor steps by
// both.
StoreEvents read_events(int watch) {
    StoreEvents events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t size = ::read(watch, buffer, sizeof buffer);
        if (size <= 0) {
            return events;
        }
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events with no name concern the watched folder itself, and events for other names in
            // the folder are ignored.
            if (event->len > 0 && std::string(event->name) == "Danhao.edb") {
                events.renames += (event->mask & IN_MOVED_TO) != 0;
                events.writes_in_place += (event->mask & IN_MODIFY) != 0;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StandinSites sites;
    if (!sites.start()) {
        return 1;
    }
    sites.export_environment();
    ::unsetenv("KESVANE_KUAIDI100_CUSTOMER");
    ::unsetenv("KESVANE_KUAIDI100_QUERY_KEY");
    const auto run_dir = std::filesystem::temp_directory_path() / "kesvane-bench-batch";
    // Cleared first so a previous run's store or settings don't carry over; XDG_CONFIG_HOME below
    // also points into this folder.
    std::filesystem::remove_all(run_dir);
    std::filesystem::create_directories(run_dir / "temp");
    ::setenv("TEMP", (run_dir / "temp").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (run_dir / "config").c_str(), 1);

    QApplication app(argc, argv);
    set_run_directory(run_dir.string());
    std::vector<TrackingRecord> records;
    for (int i = 0; i < kSaved; ++i) {
        records.push_back({"ZT" + std::to_string(500000000 + i), "\xD6\xD0\xCD\xA8", "saved"});
    }
    RecordStore file;
    // Seeding happens before the inotify watch exists, so these writes are not counted.
    if (!create_store_if_missing(store_path()) || !file.open(store_path()) ||
        !file.rewrite(records)) {
        std::fprintf(stderr, "the store could not be written\n");
        return 1;
    }
    file.close();
    std::string told;
    // Answers every message box at once with true, keeping only the last text for the report.
    set_message_box_responder([&told](const MessageBoxCall& call) {
        told = call.text;
        return true;
    });
    auto* window = new MainWindow(std::make_unique<BlankPane>());
    window->show();
    QApplication::processEvents();
    const Settings& settings = window->settings().settings();
    if (settings.account.set()) {
        std::fprintf(stderr, "an account is set: the bench is for none\n");
        return 1;
    }
    const QString paste = pasted_lines();
    // Requests made before the batch window opens are taken off the count.
    const size_t requests_before = sites.requests().size();

    const int watch = inotify_init1(IN_NONBLOCK);
    // The folder is watched rather than the file, since a rename onto the path replaces the file
    // and a watch on the old one would miss later events.
    inotify_add_watch(watch, run_dir.c_str(), IN_MOVED_TO | IN_MODIFY);
    BatchWindow batch(window->saved_numbers(), message_box_notices(),
                      kuaidi100_recognition(settings));
    batch.show();
    QApplication::processEvents();

    // The timed span covers the paste, its parsing into the table and the add; the clock is read
    // before the queued events are processed.
    QElapsedTimer clock;
    clock.start();
    batch.controls().paste->setPlainText(paste);
    batch.read_paste();
    const int in_table = batch.controls().table->rowCount();
    batch.add_all();
    const qint64 spent = clock.nsecsElapsed();
    QApplication::processEvents();

    const StoreEvents events = read_events(watch);
    ::close(watch);
    const int rows = window->saved_numbers().rows().rowCount();
    const size_t requests = sites.requests().size() - requests_before;
    std::printf("%d lines pasted, %d in the table, %d rows listed after the add (%d before)\n",
                kLines, in_table, rows, kSaved);
    std::printf("told: %s\n", to_qstring(told).toUtf8().constData());
    std::printf("paste to rows shown: %.1f ms (target < 1000 ms); store renamed over %d time(s), "
                "written in place %d time(s) (target: one write); %zu request(s) to the stand-in "
                "(target 0)\n",
                spent / 1e6, events.renames, events.writes_in_place, requests);
    delete window;
    sites.stop();
    std::filesystem::remove_all(run_dir);
    const bool met =
        rows == kSaved + kLines && events.renames + events.writes_in_place == 1 && requests == 0;
    return met ? 0 : 1;
}
