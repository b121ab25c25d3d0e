// Runs the main window over a store that cannot be written, in a process of
// its own: `read-only` puts the run folder on a read-only mount (or, for a
// user other than root, takes away the write permission), `size-limit`
// limits the size of files this process may write to the store's size, as a
// full disk would. Then deletes the first saved number (read-only) or
// imports two numbers (size-limit), printing every message box as
// "flags|title|text" (UTF-8) on standard output. Started with the store's log
// category on, its lines go to standard error.
#include "app/main_window.h"
#include "base/message_box.h"
#include "saved/saved_numbers.h"
#include "saved/store/record_store.h"
#include "tests/support/recording_pane.h"
#include "tests/support/temp_run_dir.h"

#include "text/gbk_codec.h"

#include <QApplication>
#include <QTableView>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kesvane;

namespace {

bool fill_store(const std::string& path) {
    RecordStore file;
    if (!create_store_if_missing(path) || !file.open(path)) {
        return false;
    }
    const Done written = file.rewrite({{"ZT100", gbk("中通"), ""}, {"E200", "EMS", ""}});
    file.close();
    return written.ok();
}

bool make_read_only(const std::string& folder, const std::string& store) {
    if (::geteuid() != 0) {
        return ::chmod(store.c_str(), 0444) == 0 && ::chmod(folder.c_str(), 0555) == 0;
    }
    // Root writes through any permission; a read-only mount stops it.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::string mode = argv[1];
    QApplication app(argc, argv);
    set_message_box_responder([](const MessageBoxCall& call) {
        std::printf("%d|%s|%s\n", call.flags, gbk_to_utf8(call.title).c_str(),
                    gbk_to_utf8(call.text).c_str());
        std::fflush(stdout);
        return true;
    });
    testing::TempRunDir run_dir;
    const std::string store = run_dir.store_file();
    const std::string folder = run_dir.path().string();
    if (!fill_store(store)) {
        std::printf("no store\n");
        return 2;
    }
    const std::string csv = folder + "/../kesvane-import-" + std::to_string(::getpid()) + ".csv";
    std::ofstream(csv) << "单号,公司,备注\nYT300,圆通,\nYT301,圆通,\n";

    if (mode == "read-only") {
        if (!make_read_only(folder, store)) {
            std::printf("cannot make the folder read-only: %s\n", std::strerror(errno));
            return 3;
        }
    } else if (mode == "size-limit") {
        struct stat info {};
        ::stat(store.c_str(), &info);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(info.st_size), static_cast<rlim_t>(info.st_size)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    } else {
        return 2;
    }

    auto* window = new MainWindow(std::make_unique<testing::RecordingPane>());
    if (mode == "read-only") {
        window->controls().saved_list->selectRow(0);
        window->saved_numbers().delete_selected();
    } else {
        window->saved_numbers().import_from(QString::fromStdString(csv));
    }
    std::printf("rows %d\n", window->controls().saved_list->model()->rowCount());
    delete window;
    std::remove(csv.c_str());
    return 0;
}
