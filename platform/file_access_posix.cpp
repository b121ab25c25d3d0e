/*
 * The POSIX side of the file calls. Each function wraps one or two system calls and leaves errno
 * as the failing call set it. Files are identified by device and inode numbers taken from stat.
 * The rename that must not replace falls back on link and unlink where RENAME_NOREPLACE is not
 * supported.
 */
#include "platform/file_access.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesvane::platform {

int open_file(const std::string& path, OpenFor purpose, unsigned permissions) {
    // O_NONBLOCK keeps a FIFO put in a file's place from hanging the open;
    // on a plain file it changes nothing.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (purpose) {
    case OpenFor::reading:
        flags |= O_RDONLY;
        break;
    case OpenFor::reading_and_writing:
        flags |= O_RDWR;
        break;
    case OpenFor::creating_new:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    case OpenFor::writing_afresh:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    int fd = -1;
    do {
        // The permissions count only when O_CREAT is set, and the process umask trims them: 0644
        // stays 0644 under umask 022 but becomes 0600 under 077.
        fd = open(path.c_str(), flags, static_cast<mode_t>(permissions));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void close_file(int fd) {
    if (fd >= 0) {
        close(fd);
    }
}

long read_next(int fd, char* out, size_t size) {
    for (;;) {
        // A short count is returned as it is, and the caller loops for the rest; EINTR is the only
        // error tried again.
        const ssize_t got = read(fd, out, size);
        if (got >= 0 || errno != EINTR) {
            return static_cast<long>(got);
        }
    }
}

long write_next(int fd, const char* data, size_t size) {
    for (;;) {
        const ssize_t put = write(fd, data, size);
        if (put >= 0 || errno != EINTR) {
            return static_cast<long>(put);
        }
    }
}

long read_at(int fd, char* out, size_t size, uint64_t at) {
    for (;;) {
        // pread leaves the descriptor's offset alone, so it does not move where read_next goes on
        // next.
        const ssize_t got = pread(fd, out, size, static_cast<off_t>(at));
        if (got >= 0 || errno != EINTR) {
            return static_cast<long>(got);
        }
    }
}

long write_at(int fd, const char* data, size_t size, uint64_t at) {
    for (;;) {
        const ssize_t put = pwrite(fd, data, size, static_cast<off_t>(at));
        if (put >= 0 || errno != EINTR) {
            return static_cast<long>(put);
        }
    }
}

bool flush_file(int fd) {
    // fdatasync may skip the timestamps, which a reader of the data does not need.
    return fdatasync(fd) == 0;
}

bool touch_file(int fd) {
    // A null times array sets both the access time and the modification time to now.
    return futimens(fd, nullptr) == 0;
}

void flush_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool describe_open_file(int fd, FileFacts& facts) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return false;
    }
    facts.regular = S_ISREG(info.st_mode);
    facts.size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool is_same_file(const std::string& path, int fd) {
    struct stat named {};
    struct stat open {};
    // Device and inode together name a file; an inode number alone can repeat on another file
    // system. stat follows links, so a link to the open file counts as the same.
    return stat(path.c_str(), &named) == 0 && fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Presence presence_at(const std::string& path) {
    struct stat info {};
    // lstat looks at a link itself, so a dangling link is something. Any error but ENOENT gives
    // unknown, with errno kept.
    if (lstat(path.c_str(), &info) == 0) {
        return Presence::something;
    }
    return errno == ENOENT ? Presence::nothing : Presence::unknown;
}

void copy_permissions(int like_fd, int fd) {
    struct stat like {};
    if (like_fd >= 0 && fstat(like_fd, &like) == 0) {
        // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the type bits
        // of st_mode.
        fchmod(fd, like.st_mode & 07777);
        if (fchown(fd, like.st_uid, like.st_gid) != 0) {
            // Only root may give the file away; the permissions still hold.
        }
    }
}

bool replace_file(const std::string& from, const std::string& to) {
    // POSIX replaces a name even while the old file is open anywhere.
    return rename(from.c_str(), to.c_str()) == 0;
}

bool rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // EINVAL or ENOSYS means the flag or the call is unsupported here; any other error, EEXIST
    // among them, is final.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without RENAME_NOREPLACE: link(2) refuses to replace too.
    if (link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    unlink(from.c_str());
    return true;
}

bool remove_file(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

void set_replace_wait(ReplaceWait) {
    // Nothing waits here: a rename never meets a holder on POSIX.
}

bool try_lock_file(int fd) {
    for (;;) {
        // flock locks belong to the open file description, so a second open of the same file in
        // this process is refused as well.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

void unlock_file(int fd) {
    flock(fd, LOCK_UN);
}

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return names;
    }
    // readdir returns null both at the end and on an error; either stops the loop with the names
    // gathered so far, in the folder's order.
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    closedir(dir);
    return names;
}

} // namespace kesvane::platform
