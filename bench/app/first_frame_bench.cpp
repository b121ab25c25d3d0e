// Start-up under a real X server, side by side in one run:
// - process start to the main window's first frame on screen, against a
//   plain Qt Widgets window of the same size with a line edit and a list;
// - process start to the welcome page loaded, and memory, against a minimal
//   QtWebEngine window loading the same page;
// - for reference, Kesvane with its browser made before the window is shown
//   (the way it started before the browser was deferred);
// - process start to the first frame with 10,000 saved numbers and a state
//   file of 10,000 states, an account set, against the same plain window;
//   and from that frame until every row shows its state picture;
// - 查询 pressed for 中通 1234567890 (the API road) until the reply's page
//   has loaded, against the minimal window loading the same reply from the
//   same stand-in address.
//
//   bench_first_frame [rounds]
//
// Each window is a program of its own beside this one, linked to what it
// needs and no more: bench_first_frame_kesvane (the program's own start),
// bench_first_frame_plain and bench_first_frame_minimal. The benchmark starts
// its own Xvfb (found on PATH, display chosen by Xvfb through -displayfd) and
// no window manager, and a session bus of its own; whatever DISPLAY and
// DBUS_SESSION_BUS_ADDRESS say is ignored.
#include "bench/app/child_runs.h"
#include "tools/standin/standin_sites.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kesvane;
using namespace kesvane::bench;

namespace {

// Starts a server that says on a pipe when it is ready: every "{fd}" in
// `arguments` becomes the pipe's descriptor, to which it writes one line (a
// display number, a bus address). Returns its pid and sets `line`, or
// returns -1.
pid_t start_server(std::vector<std::string> arguments, std::string& line) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return -1;
    }
    const std::string fd = std::to_string(fds[1]);
    for (std::string& argument : arguments) {
        if (const size_t at = argument.find("{fd}"); at != std::string::npos) {
            argument.replace(at, 4, fd);
        }
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    ::close(fds[1]);
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    ::close(fds[0]);
    if (line.empty()) {
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// Xvfb on a display of its own choosing.
pid_t start_xvfb(std::string& display) {
    std::string number;
    const pid_t pid = start_server({"Xvfb", "-displayfd", "{fd}", "-noreset", "-nolisten", "tcp",
                                    "-screen", "0", "1024x768x24"},
                                   number);
    display = ":" + number;
    return pid;
}

// A session bus for the children, as every desktop has one: without it Qt
// starts one of its own in each child (dbus-launch), which costs both
// windows alike and leaves a bus daemon behind per child.
pid_t start_session_bus(std::string& address) {
    return start_server(
        {"dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address={fd}"}, address);
}

// The command of the child of `mode`, a program of its own beside this one.
std::vector<std::string> child_command(const std::string& mode, const std::string& run_dir) {
    if (mode == "plain" || mode == "minimal") {
        return {sibling_program("bench_first_frame_" + mode)};
    }
    if (mode == "query_minimal") {
        return {sibling_program("bench_first_frame_minimal"), "query"};
    }
    // The full store lives in a folder of its own, away from the empty
    // start of the other modes.
    return {sibling_program("bench_first_frame_kesvane"), mode,
            mode == "full" || mode == "prepare" ? run_dir + "/full" : run_dir};
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    std::string display;
    const pid_t xvfb = start_xvfb(display);
    if (xvfb < 0) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    std::string bus_address;
    const pid_t bus = start_session_bus(bus_address);
    if (bus < 0) {
        std::fprintf(stderr, "cannot start a session bus (dbus-daemon)\n");
        ::kill(xvfb, SIGTERM);
        return 1;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    StandinSites sites;
    if (!sites.start()) {
        std::fprintf(stderr, "cannot start the stand-in sites\n");
        ::kill(bus, SIGTERM);
        ::kill(xvfb, SIGTERM);
        return 1;
    }
    sites.export_environment();
    const std::string run_dir = std::filesystem::temp_directory_path() /
                                ("kesvane-bench-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(run_dir + "/full");
    if (ChildReport prepared; !run_child(child_command("prepare", run_dir), prepared)) {
        std::fprintf(stderr, "the store of 10,000 numbers could not be written\n");
        sites.stop();
        ::kill(bus, SIGTERM);
        ::kill(xvfb, SIGTERM);
        return 1;
    }

    const char* modes[] = {"plain", "kesvane", "minimal",      "eager",
                           "full",  "query",   "query_minimal"};
    // Per mode, per report line: the samples of time, peak and tree.
    std::map<std::string, std::map<std::string, std::array<std::vector<double>, 3>>> samples;
    bool failed = false;
    for (int round = 0; round < rounds + 1 && !failed; ++round) {
        for (const char* mode : modes) {
            ChildReport report;
            if (!run_child(child_command(mode, run_dir), report)) {
                std::fprintf(stderr, "%s child failed\n", mode);
                failed = true;
                break;
            }
            if (round == 0) { // the first round warms the disk cache
                continue;
            }
            for (const auto& [name, values] : report) {
                for (int i = 0; i < 3; ++i) {
                    samples[mode][name][i].push_back(values[i]);
                }
            }
        }
    }
    std::filesystem::remove_all(run_dir);
    sites.stop();
    ::kill(bus, SIGTERM);
    ::waitpid(bus, nullptr, 0);
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
    if (failed) {
        return 1;
    }
    // Per mode: from the press (or the start of the load) to the page.
    std::map<std::string, std::vector<double>> query_times;
    for (const char* mode : {"query", "query_minimal"}) {
        for (size_t i = 0; i < samples[mode]["shown"][0].size(); ++i) {
            query_times[mode].push_back(samples[mode]["shown"][0][i] -
                                        samples[mode]["clicked"][0][i]);
        }
    }
    std::vector<double> pictures_after_frame;
    for (size_t i = 0; i < samples["full"]["states"][0].size(); ++i) {
        pictures_after_frame.push_back(samples["full"]["states"][0][i] -
                                       samples["full"]["frame"][0][i]);
    }

    auto med = [&](const char* mode, const char* line, int i) {
        return median(samples[mode][line][i]);
    };
    std::printf("Under Xvfb %s with a session bus, no window manager; medians of %d rounds\n\n",
                display.c_str(), rounds);
    std::printf("process start -> first frame on screen\n");
    std::printf("  plain widgets window      %8.1f ms\n", med("plain", "frame", 0));
    std::printf("  kesvane main window       %8.1f ms\n", med("kesvane", "frame", 0));
    std::printf("  ratio                     %8.2f    (target <= 1.50)\n",
                med("kesvane", "frame", 0) / med("plain", "frame", 0));
    std::printf("  kesvane, browser first    %8.1f ms   (for reference)\n\n",
                med("eager", "frame", 0));

    const double full_ratio = med("full", "frame", 0) / med("plain", "frame", 0);
    const double pictures = median(pictures_after_frame);
    std::printf("10,000 saved numbers and 10,000 states, account set\n");
    std::printf("  process start -> frame    %8.1f ms\n", med("full", "frame", 0));
    std::printf("  ratio to plain            %8.2f    (target <= 1.30: %s)\n", full_ratio,
                full_ratio <= 1.30 ? "met" : "NOT met");
    std::printf("  frame -> every picture    %8.1f ms (target <= 300 ms: %s)\n\n", pictures,
                pictures <= 300 ? "met" : "NOT met");

    const double query_ratio = median(query_times["query"]) / median(query_times["query_minimal"]);
    std::printf("查询 pressed (中通 1234567890, API road) -> page loaded\n");
    std::printf("  kesvane                   %8.1f ms\n", median(query_times["query"]));
    std::printf("  minimal view, same reply  %8.1f ms\n", median(query_times["query_minimal"]));
    std::printf("  ratio                     %8.2f    (target <= 1.20: %s)\n\n", query_ratio,
                query_ratio <= 1.20 ? "met" : "NOT met");

    std::printf("%-26s %16s %20s %22s\n", "process start -> loaded", "ms", "peak RSS main (MiB)",
                "RSS all processes (MiB)");
    for (const char* mode : {"kesvane", "minimal", "eager"}) {
        std::printf("  %-24s %16.1f %20.1f %22.1f\n", mode, med(mode, "loaded", 0),
                    med(mode, "loaded", 1), med(mode, "loaded", 2));
    }
    std::printf("  %-24s %16.2f %20.2f %22.2f   (kesvane / minimal; target <= 1.20)\n", "ratio",
                med("kesvane", "loaded", 0) / med("minimal", "loaded", 0),
                med("kesvane", "loaded", 1) / med("minimal", "loaded", 1),
                med("kesvane", "loaded", 2) / med("minimal", "loaded", 2));
    return 0;
}
