#include "saved/store/store_location.h"

#include "platform/paths.h"
#include "platform/process.h"

#include <filesystem>
#include <optional>

namespace kesvane {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreName = "Danhao.edb";

std::optional<std::string>& chosen_folder() {
    static std::optional<std::string> folder;
    return folder;
}

using platform::native_path;
using platform::utf8_path;

// Anything at all under the store's name, even a dangling link or a file
// that cannot be read: it is the user's, and it is never replaced.
bool something_named(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

} // namespace

std::string program_directory() {
    const std::string program = platform::program_file();
    return program.empty() ? std::string() : utf8_path(native_path(program).parent_path());
}

bool is_installed_program(const std::string& program_folder) {
    fs::path folder = native_path(program_folder).lexically_normal();
    if (folder.filename().empty()) {
        folder = folder.parent_path(); // a trailing separator
    }
    std::error_code error;
    return !program_folder.empty() && folder.filename() == "bin" &&
           fs::is_directory(folder.parent_path() / "lib" / "kesvane", error);
}

std::string user_data_directory() {
    const std::string base = platform::user_data_base();
    if (base.empty()) {
        return {};
    }
    const fs::path folder = native_path(base) / platform::user_data_folder_name();
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error) ? utf8_path(folder) : std::string();
}

std::string choose_store_folder(const std::string& program_folder) {
    if (!program_folder.empty() && !is_installed_program(program_folder)) {
        if (something_named(native_path(program_folder) / kStoreName) ||
            platform::can_write_folder(program_folder)) {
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
