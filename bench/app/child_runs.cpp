/*
 * Runs the start-up benchmarks' child programs and collects their report lines. A child writes
 * lines with print_report. run_child forks it with stdout on a pipe, reads until the pipe closes
 * and parses each line into a ChildReport keyed by name. Times are made relative to a clock
 * reading taken just before the fork.
 */
#include "bench/app/child_runs.h"

#include "bench/app/process_metrics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kesvane::bench {

void print_report(const char* what, std::int64_t when, std::int64_t peak_kib,
                  std::int64_t tree_kib) {
    std::printf("%s %lld %lld %lld\n", what, static_cast<long long>(when),
                static_cast<long long>(peak_kib), static_cast<long long>(tree_kib));
    // Flushed at once, because std::_Exit ends the process without flushing stdio buffers.
    std::fflush(stdout);
}

void report_loaded_and_quit() {
    print_report("loaded", monotonic_micros(), own_peak_kib(), tree_resident_kib());
    std::_Exit(0);
}

bool run_child(const std::vector<std::string>& command, ChildReport& report) {
    int out[2];
    if (command.empty() || ::pipe(out) != 0) {
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const long long started = monotonic_micros();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::execv(argv[0], argv.data());
        // Reached only if execv fails; the child prints nothing, so run_child returns false.
        std::_Exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    // The parent closed its write end, so read returns 0 once the child and its inheritors have
    // closed stdout.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    std::istringstream in(text);
    std::string name;
    long long when = 0, peak = 0, tree = 0;
    report.clear();
    while (in >> name >> when >> peak >> tree) {
        // For example, when = 1,250,000 µs with started = 1,000,000 gives 250.0 ms, and a peak of
        // 204,800 KiB gives 200.0 MiB. A repeated name keeps its last line.
        report[name] = {(when - started) / 1000.0, peak / 1024.0, tree / 1024.0};
    }
    return !report.empty();
}

std::string sibling_program(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle value: {1,2,3,4} gives 3.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace kesvane::bench
