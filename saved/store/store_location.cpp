#include "saved/store/store_location.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace kesvane {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreName = "Danhao.edb";

std::optional<std::string>& chosen_folder() {
    static std::optional<std::string> folder;
    return folder;
}

std::string home_directory() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return {};
}

bool is_writable_folder(const std::string& folder) {
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

// Anything at all under the store's name, even a dangling link or a file
// that cannot be read: it is the user's, and it is never replaced.
bool something_named(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

} // namespace

std::string program_directory() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

bool is_installed_program(const std::string& program_folder) {
    fs::path folder = fs::path(program_folder).lexically_normal();
    if (folder.filename().empty()) {
        folder = folder.parent_path(); // a trailing separator
    }
    std::error_code error;
    return !program_folder.empty() && folder.filename() == "bin" &&
           fs::is_directory(folder.parent_path() / "lib" / "kesvane", error);
}

std::string user_data_directory() {
    fs::path base;
    if (const char* data_home = std::getenv("XDG_DATA_HOME");
        data_home && fs::path(data_home).is_absolute()) {
        base = data_home;
    } else {
        const std::string home = home_directory();
        if (home.empty()) {
            return {};
        }
        base = fs::path(home) / ".local" / "share";
    }
    const fs::path folder = base / "kesvane";
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error) ? folder.string() : std::string();
}

std::string choose_store_folder(const std::string& program_folder) {
    if (!program_folder.empty() && !is_installed_program(program_folder)) {
        if (something_named(fs::path(program_folder) / kStoreName) ||
            is_writable_folder(program_folder)) {
            return program_folder;
        }
    }
    return user_data_directory();
}

std::string run_directory() {
    if (!chosen_folder()) {
        chosen_folder() = choose_store_folder(program_directory());
    }
    return *chosen_folder();
}

void set_run_directory(const std::string& folder) {
    if (folder.empty()) {
        chosen_folder().reset();
    } else {
        chosen_folder() = folder;
    }
}

std::string store_path() {
    const std::string folder = run_directory();
    return folder.empty() ? std::string() : folder + "/" + kStoreName;
}

} // namespace kesvane
