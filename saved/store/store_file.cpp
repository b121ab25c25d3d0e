#include "saved/store/store_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kesvane::store_file {

namespace {

namespace fs = std::filesystem;

struct TargetParts {
    std::string folder;
    std::string name;
};

TargetParts split(const std::string& target) {
    const fs::path path(target);
    std::string folder = path.parent_path().string();
    return {folder.empty() ? std::string(".") : folder, path.filename().string()};
}

std::string temp_prefix(const TargetParts& parts) {
    return parts.name + ".tmp-";
}

// A rewrite killed half-way leaves its temporary file behind. Those of
// processes that no longer run are removed; a live writer's file is kept.
void remove_stale_temps(const TargetParts& parts) {
    DIR* dir = opendir(parts.folder.c_str());
    if (!dir) {
        return;
    }
    const std::string prefix = temp_prefix(parts);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.substr(0, prefix.size()) != prefix) {
            continue;
        }
        const long pid = std::strtol(entry->d_name + prefix.size(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
    }
    closedir(dir);
}

struct TempFile {
    std::string path;
    int fd = -1;
};

TempFile create_temp(const TargetParts& parts) {
    // Rewrites of the store and of the state file beside it run on
    // different threads.
    static std::atomic<unsigned> sequence{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        TempFile temp;
        temp.path = parts.folder + "/" + temp_prefix(parts) + std::to_string(getpid()) + "-" +
                    std::to_string(sequence.fetch_add(1) + 1);
        temp.fd = open(temp.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (temp.fd >= 0 || errno != EEXIST) {
            return temp;
        }
    }
    return {};
}

void sync_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Creates a temporary file beside `target` with the permissions of the file
// open as `like_fd`, writes it through `fill` and flushes it to the disk.
TempFile write_temp(const TargetParts& parts, int like_fd,
                    const std::function<bool(FileWriter&)>& fill) {
    remove_stale_temps(parts);
    TempFile temp = create_temp(parts);
    if (temp.fd < 0) {
        return temp;
    }
    struct stat like {};
    if (like_fd >= 0 && fstat(like_fd, &like) == 0) {
        fchmod(temp.fd, like.st_mode & 07777);
        if (fchown(temp.fd, like.st_uid, like.st_gid) != 0) {
            // Only root may give the file away; the permissions still hold.
        }
    }
    bool written = false;
    {
        FileWriter writer(temp.fd);
        written = fill(writer) && writer.finish();
    }
    if (!written || fdatasync(temp.fd) != 0) {
        // The caller reports why the write failed, not why the clean-up did.
        const int error = errno;
        close(temp.fd);
        unlink(temp.path.c_str());
        temp.fd = -1;
        errno = error;
    }
    return temp;
}

std::function<bool(FileWriter&)> whole(std::string_view bytes) {
    return [bytes](FileWriter& writer) { return writer.put(bytes); };
}

bool rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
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

} // namespace

bool read_exact_at(int fd, char* out, size_t size, uint64_t at) {
    while (size > 0) {
        const ssize_t got = pread(fd, out, size, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        out += got;
        size -= static_cast<size_t>(got);
        at += static_cast<uint64_t>(got);
    }
    return true;
}

bool write_all_at(int fd, std::string_view bytes, uint64_t at) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t put = pwrite(fd, data, left, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        data += put;
        left -= static_cast<size_t>(put);
        at += static_cast<uint64_t>(put);
    }
    return true;
}

// Pieces of this size keep the buffer in the processor's cache while the
// kernel copies it, and make the system calls few.
constexpr size_t kWriteBuffer = 256 * 1024;

FileWriter::FileWriter(int fd) : fd_(fd) {}

FileWriter::~FileWriter() = default;

char* FileWriter::room(size_t size) {
    if (failed_) {
        return nullptr;
    }
    if (used_ + size > capacity_) {
        if (!flush()) {
            return nullptr;
        }
        if (size > capacity_) {
            capacity_ = std::max(size, kWriteBuffer);
            buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
        }
    }
    char* at = buffer_.get() + used_;
    used_ += size;
    return at;
}

bool FileWriter::put(std::string_view bytes) {
    if (bytes.size() >= kWriteBuffer) {
        // Large pieces go straight to the file.
        return flush() && write_out(bytes.data(), bytes.size());
    }
    char* at = room(bytes.size());
    if (at == nullptr) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), at);
    return true;
}

bool FileWriter::flush() {
    if (failed_ || !write_out(buffer_.get(), used_)) {
        return false;
    }
    used_ = 0;
    return true;
}

bool FileWriter::write_out(const char* data, size_t left) {
    while (left > 0) {
        const ssize_t put = write(fd_, data, left);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            failed_ = true;
            return false;
        }
        data += put;
        left -= static_cast<size_t>(put);
    }
    return true;
}

bool FileWriter::finish() {
    return flush();
}

int replace_file(const std::string& target, std::string_view bytes, int like_fd) {
    return replace_file(target, like_fd, whole(bytes));
}

void remove_stale_temporaries(const std::string& target) {
    remove_stale_temps(split(target));
}

int replace_file(const std::string& target, int like_fd,
                 const std::function<bool(FileWriter&)>& fill) {
    const TargetParts parts = split(target);
    TempFile temp = write_temp(parts, like_fd, fill);
    if (temp.fd < 0) {
        return -1;
    }
    if (rename(temp.path.c_str(), target.c_str()) != 0) {
        const int error = errno;
        close(temp.fd);
        unlink(temp.path.c_str());
        errno = error;
        return -1;
    }
    sync_folder(parts.folder);
    return temp.fd;
}

bool create_file(const std::string& target, std::string_view bytes) {
    const TargetParts parts = split(target);
    TempFile temp = write_temp(parts, -1, whole(bytes));
    if (temp.fd < 0) {
        return false;
    }
    close(temp.fd);
    const bool created = rename_no_replace(temp.path, target);
    if (!created) {
        unlink(temp.path.c_str());
    } else {
        sync_folder(parts.folder);
    }
    return created;
}

} // namespace kesvane::store_file
