/*
 * Answers process questions on POSIX from the kernel and the environment. Signal 0 tells whether a
 * pid still runs, /proc gives the program file, and XDG variables, with a home folder behind them,
 * give the data and state folders.
 */
#include "platform/process.h"

#include "platform/paths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace kesvane::platform {

long process_id() {
    return static_cast<long>(getpid());
}

void mark_as_being_written(int) {
    // The process id in the file's name is the mark.
}

bool writer_is_gone(const std::string&, long pid) {
    // Signal 0 checks without sending anything. Only ESRCH proves the process gone; EPERM means it
    // runs under another user, so it counts as running.
    return pid > 0 && kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

std::string program_file() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : utf8_path(program);
}

namespace {

std::string home_directory() {
    // HOME wins when it is set and not empty; the password entry is the fallback.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return {};
}

} // namespace

std::string user_data_base() {
    // A relative value is passed over, so it falls back to the home folder as an unset one does.
    if (const char* data_home = std::getenv("XDG_DATA_HOME");
        data_home && std::filesystem::path(data_home).is_absolute()) {
        return data_home;
    }
    const std::string home = home_directory();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string user_state_base() {
    if (const char* state_home = std::getenv("XDG_STATE_HOME");
        state_home && std::filesystem::path(state_home).is_absolute()) {
        return state_home;
    }
    const std::string home = home_directory();
    return home.empty() ? std::string() : home + "/.local/state";
}

const char* user_data_folder_name() {
    return "kesvane";
}

bool can_write_folder(const std::string& folder) {
    // X_OK on a folder is search permission, which creating a file needs along with W_OK.
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace kesvane::platform
