#include "platform/process.h"

#include "platform/file_access.h"
#include "platform/win32_text.h"

#include <shlobj.h>

namespace kesvane::platform {

using win32::handle_of;
using win32::narrow;
using win32::wide;

namespace {

// The byte locked as the writer's mark lies far past any file's end, so
// that the lock (which Windows enforces on reads and writes of the bytes it
// covers) never stands in the way of reading the file.
OVERLAPPED mark_place() {
    OVERLAPPED where{};
    where.Offset = 0xFFFFFFFEu;
    where.OffsetHigh = 0x7FFFFFFFu;
    return where;
}

bool lock_mark(HANDLE file) {
    OVERLAPPED where = mark_place();
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where);
}

} // namespace

long process_id() {
    return static_cast<long>(GetCurrentProcessId());
}

void mark_as_being_written(int fd) {
    lock_mark(handle_of(fd));
}

bool writer_is_gone(const std::string& path, long) {
    // Process ids come back soon on Windows; the lock says more: the system
    // drops it when the writer's process ends, however it ends.
    const int fd = open_file(path, OpenFor::reading);
    if (fd < 0) {
        return false;
    }
    const bool gone = lock_mark(handle_of(fd));
    // Closing the handle lets go of the lock just taken.
    close_file(fd);
    return gone;
}

std::string program_file() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string user_data_base() {
    PWSTR folder = nullptr;
    std::string base;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder) == S_OK) {
        base = narrow(folder);
    }
    CoTaskMemFree(folder);
    return base;
}

std::string user_state_base() {
    PWSTR folder = nullptr;
    std::string base;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder) == S_OK) {
        base = narrow(folder);
    }
    CoTaskMemFree(folder);
    return base;
}

const char* user_data_folder_name() {
    return "Kesvane";
}

bool can_write_folder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Access rules, not the read-only flag, decide on Windows (a folder under
    // Program Files is no read-only folder): try it with a file that goes
    // when its handle closes.
    const std::string probe = folder + "\\.kesvane-write-check-" + std::to_string(process_id());
    const HANDLE file = CreateFileW(wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

} // namespace kesvane::platform
