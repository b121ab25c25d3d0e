#include "platform/file_access.h"

#include "platform/win32_text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <limits>

namespace kesvane::platform {

using win32::failed;
using win32::handle_of;
using win32::wide;

namespace {

// One call reads or writes at most this much; the callers loop.
constexpr DWORD kLargestPiece = DWORD{1} << 30;

DWORD piece(size_t size) {
    return static_cast<DWORD>(std::min<size_t>(size, kLargestPiece));
}

OVERLAPPED at_offset(uint64_t at) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    return where;
}

long read_with(int fd, char* out, size_t size, OVERLAPPED* where) {
    DWORD got = 0;
    if (!ReadFile(handle_of(fd), out, piece(size), &got, where)) {
        const DWORD error = GetLastError();
        return error == ERROR_HANDLE_EOF ? 0 : (failed(error), -1);
    }
    return static_cast<long>(got);
}

long write_with(int fd, const char* data, size_t size, OVERLAPPED* where) {
    DWORD put = 0;
    if (!WriteFile(handle_of(fd), data, piece(size), &put, where)) {
        failed(GetLastError());
        return -1;
    }
    return static_cast<long>(put);
}

// A handle that only reads a file's facts, for files that may be open
// anywhere with any sharing.
HANDLE open_for_facts(const std::string& path) {
    return CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

ReplaceWait& replace_wait() {
    static ReplaceWait wait;
    return wait;
}

// A scanner or indexer reads a file in well under a second; another copy
// of the program holds the store for as long as it has it open.
constexpr DWORD kReplacePauseMs = 100;

bool is_held_open(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

} // namespace

int open_file(const std::string& path, OpenFor purpose, unsigned) {
    const bool writing = purpose != OpenFor::reading;
    DWORD disposition = OPEN_EXISTING;
    if (purpose == OpenFor::creating_new) {
        disposition = CREATE_NEW;
    } else if (purpose == OpenFor::writing_afresh) {
        disposition = CREATE_ALWAYS;
    }
    // Others may read, write, rename and remove the file while it is open
    // here, as on POSIX; without security attributes the handle is not
    // inherited (what _O_NOINHERIT gives a runtime descriptor).
    const HANDLE handle =
        CreateFileW(wide(path).c_str(), GENERIC_READ | (writing ? GENERIC_WRITE : 0),
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failed(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                   writing ? _O_BINARY : _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

void close_file(int fd) {
    if (fd >= 0) {
        _close(fd);
    }
}

long read_next(int fd, char* out, size_t size) {
    return read_with(fd, out, size, nullptr);
}

long write_next(int fd, const char* data, size_t size) {
    return write_with(fd, data, size, nullptr);
}

long read_at(int fd, char* out, size_t size, uint64_t at) {
    OVERLAPPED where = at_offset(at);
    return read_with(fd, out, size, &where);
}

long write_at(int fd, const char* data, size_t size, uint64_t at) {
    OVERLAPPED where = at_offset(at);
    return write_with(fd, data, size, &where);
}

bool flush_file(int fd) {
    return FlushFileBuffers(handle_of(fd)) || failed(GetLastError());
}

bool touch_file(int fd) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return SetFileTime(handle_of(fd), nullptr, nullptr, &now) || failed(GetLastError());
}

void flush_folder(const std::string&) {
    // Windows documents no flush of a folder: a new name is made lasting by
    // MOVEFILE_WRITE_THROUGH on the rename itself (see replace_file).
}

bool describe_open_file(int fd, FileFacts& facts) {
    const HANDLE handle = handle_of(fd);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return failed(GetLastError());
    }
    facts.regular = GetFileType(handle) == FILE_TYPE_DISK &&
                    (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    facts.size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    return true;
}

bool is_same_file(const std::string& path, int fd) {
    const HANDLE named = open_for_facts(path);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    const bool same = GetFileInformationByHandle(named, &a) &&
                      GetFileInformationByHandle(handle_of(fd), &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

bool is_regular_file(const std::string& path) {
    const HANDLE named = open_for_facts(path);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(named) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(named, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(named);
    return regular;
}

Presence presence_at(const std::string& path) {
    if (GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return Presence::something;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return Presence::nothing;
    }
    failed(error);
    return Presence::unknown;
}

void copy_permissions(int, int) {
    // A new file takes the access rules its folder hands down, as the file
    // it replaces did.
}

bool replace_file(const std::string& from, const std::string& to) {
    const std::wstring source = wide(from);
    const std::wstring target = wide(to);
    for (int attempt = 1;; ++attempt) {
        // Written through: the new name is on the disk when the call returns,
        // which is what a folder flush gives on POSIX.
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (!is_held_open(error) || attempt == kReplaceTries) {
            return failed(error);
        }
        if (replace_wait()) {
            replace_wait()(attempt);
        } else {
            Sleep(kReplacePauseMs);
        }
    }
}

bool rename_no_replace(const std::string& from, const std::string& to) {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH) ||
           failed(GetLastError());
}

bool remove_file(const std::string& path) {
    return DeleteFileW(wide(path).c_str()) || failed(GetLastError());
}

void set_replace_wait(ReplaceWait wait) {
    replace_wait() = std::move(wait);
}

bool try_lock_file(int fd) {
    OVERLAPPED whole{};
    if (LockFileEx(win32::handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   MAXDWORD, MAXDWORD, &whole)) {
        return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
        errno = EWOULDBLOCK;
        return false;
    }
    return failed(error);
}

void unlock_file(int fd) {
    OVERLAPPED whole{};
    UnlockFileEx(win32::handle_of(fd), 0, MAXDWORD, MAXDWORD, &whole);
}

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(wide(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(win32::narrow(name));
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

} // namespace kesvane::platform
