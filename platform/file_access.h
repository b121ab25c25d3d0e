// The operating system's file calls that the widget-free cores make, behind
// one set of functions with a POSIX side (file_access_posix.cpp) and a Win32
// side (file_access_win32.cpp).
//
// Paths are UTF-8 on both sides; on Windows they become UTF-16 at each call,
// so that a folder named in Chinese, with spaces, works. Open files are C
// runtime descriptors on both sides (on Windows wrapping a handle), never
// inherited by programs this one starts. A call that fails returns false or
// -1 and leaves its cause in errno; Win32 errors are given as the nearest
// errno value (a sharing violation as EACCES, a missing file as ENOENT).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kesvane::platform {

enum class OpenFor {
    reading,
    reading_and_writing,
    creating_new,   // reading and writing; fails with EEXIST when the name is taken
    writing_afresh, // reading and writing; an existing file is emptied
};

// `permissions` apply to a file created here, on POSIX only: Windows gives
// a new file the access rules of its folder.
int open_file(const std::string& path, OpenFor purpose, unsigned permissions = 0644);
void close_file(int fd);

// Reads or writes at most `size` bytes; the count done, 0 at the end of the
// file, -1 on failure. An interrupted call is repeated, never reported.
long read_next(int fd, char* out, size_t size);
long write_next(int fd, const char* data, size_t size);
long read_at(int fd, char* out, size_t size, uint64_t at);
long write_at(int fd, const char* data, size_t size, uint64_t at);

// The file's data on the disk (not its times). False with errno set.
bool flush_file(int fd);

// Sets the file's modification time to now: writes through a mapping leave
// it alone, and other programs watching the file go by it.
bool touch_file(int fd);

// Makes a rename or a new name in `folder` survive a crash. Windows has no
// such call: there replace_file and rename_no_replace write through instead.
void flush_folder(const std::string& folder);

struct FileFacts {
    bool regular = false; // a plain file, not a folder, device or pipe
    uint64_t size = 0;
};
bool describe_open_file(int fd, FileFacts& facts);

// Whether `path` names the file open as `fd` (not only a file of that name).
bool is_same_file(const std::string& path, int fd);

// Whether a plain file is at `path`, links followed.
bool is_regular_file(const std::string& path);

// Anything at all at `path`, a dangling link too.
enum class Presence { nothing, something, unknown /* looking failed; errno tells why */ };
Presence presence_at(const std::string& path);

// New permissions and owner for `fd` from the file open as `like_fd`, as
// far as this process may give them; on Windows the folder's rules apply.
void copy_permissions(int like_fd, int fd);

// Puts `from` in the place of `to`, which may exist. Windows refuses to
// replace a file that someone holds open (another copy of the program, a
// virus scanner, an indexer): the replacement is tried again a few times,
// with `wait_for_holder` between tries, before it is refused.
bool replace_file(const std::string& from, const std::string& to);
// Whether a file that is open or mapped, even by this process, keeps
// replace_file from putting another in its place.
#ifdef _WIN32
constexpr bool kOpenFileBlocksReplace = true;
#else
constexpr bool kOpenFileBlocksReplace = false;
#endif

// Gives `from` the name `to` only while nothing is named `to` (EEXIST).
bool rename_no_replace(const std::string& from, const std::string& to);
bool remove_file(const std::string& path);

// How replace_file waits for a holder to let go of a file before it tries
// again; the attempt counts from 1. Tests replace it to act between tries.
using ReplaceWait = std::function<void(int attempt)>;
void set_replace_wait(ReplaceWait wait); // empty: the built-in short pause
// How many times replace_file tries before it gives up.
constexpr int kReplaceTries = 10;

// An exclusive lock on the whole file open as `fd`, for a read, change and
// write of a file that several processes share: flock on POSIX, LockFileEx
// on Windows. The lock goes with unlock_file or when `fd` is closed, and
// when the process ends however it ends. try_lock_file never waits: false
// with errno EWOULDBLOCK while another descriptor, in this process or
// another, holds the lock.
bool try_lock_file(int fd);
void unlock_file(int fd);

// The names in `folder`, without "." and "..".
std::vector<std::string> folder_entries(const std::string& folder);

} // namespace kesvane::platform
