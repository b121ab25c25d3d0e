// Feeds arbitrary bytes as the settings file, written to a file of its own
// each run (QSettings keeps what it read of a path and may not notice a
// rewrite of the same size within its clock's step). Only the program's
// names are taken; every problem names the file and a line inside it, no
// line is told twice, and what is read is valid UTF-8.
#include "config/config.h"
#include "config/config_file.h"
#include "fuzz/require.h"
#include "fuzz/valid_utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using fuzzing::is_valid_utf8;
using fuzzing::require;

const std::string& work_folder() {
    // Never destroyed: the exit handler that removes the folder needs it.
    static const std::string& folder = *new std::string([] {
        std::string name = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        name += "/fuzz_settings_file.XXXXXX";
        if (!mkdtemp(name.data())) {
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(work_folder()); });
        return name;
    }());
    return folder;
}

const std::vector<const char*>& known_names() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> list;
        for (const kesvane::ConfigValueSpec& row : kesvane::config_value_specs()) {
            list.push_back(row.name);
        }
        return list;
    }();
    return names;
}

// The line a problem names: "<path>:<n>: ...", or 0 for one about the file.
int problem_line(const std::string& problem, const std::string& path) {
    require(problem.starts_with(path + ":"), "a problem that does not name the file");
    std::string_view rest = std::string_view(problem).substr(path.size() + 1);
    int line = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 9 && rest[digits] >= '0' && rest[digits] <= '9') {
        line = line * 10 + (rest[digits] - '0');
        ++digits;
    }
    require(rest.substr(digits).starts_with(": "), "a problem without its separator");
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static unsigned long run = 0;
    const std::string path = work_folder() + "/" + std::to_string(++run) + ".conf";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const kesvane::SettingsFile file = kesvane::read_settings_file(path, known_names());
    std::filesystem::remove(path);

    for (const auto& entry : file.values) {
        require(std::any_of(known_names().begin(), known_names().end(),
                            [&](const char* known) { return entry.first == known; }),
                "a value under a name the program does not know");
        require(is_valid_utf8(entry.second), "a value that is not UTF-8");
    }
    const int lines = static_cast<int>(std::count(data, data + size, '\n')) + 1;
    std::set<int> told;
    for (const kesvane::Failure& failure : file.problems) {
        const std::string& problem = failure.detail;
        require(is_valid_utf8(problem), "a problem that is not UTF-8");
        const int line = problem_line(problem, path);
        require(line >= 1 && line <= lines, "a problem on a line outside the file");
        require(failure.code == line, "a problem whose line number is not the one it names");
        require(told.insert(line).second, "a line told twice");
    }
    return 0;
}
