// The start-up benchmarks' children: each a program of its own, reporting on
// stdout one line per moment it reaches.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kesvane::bench {

// One report line: a name, the clock (monotonic_micros), the child's own
// peak and the resident size of its process tree (KiB).
void print_report(const char* what, std::int64_t when, std::int64_t peak_kib = 0,
                  std::int64_t tree_kib = 0);
// print_report("loaded", now, own peak, tree) and the end of the process.
[[noreturn]] void report_loaded_and_quit();

// What a child reported, by name: milliseconds since it was started, its
// peak MiB and the tree's MiB.
using ChildReport = std::map<std::string, std::array<double, 3>>;

// Runs `command` (a path and its arguments) to its end; false when it
// reported nothing.
bool run_child(const std::vector<std::string>& command, ChildReport& report);

// The path of a program beside this one.
std::string sibling_program(const std::string& name);

double median(std::vector<double> values);

} // namespace kesvane::bench
