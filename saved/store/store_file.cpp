/*
 * Writes store files by building a complete new file beside the target and renaming it into place.
 * write_temp first sweeps away temporaries whose writer is gone, creates a fresh file under a
 * unique name, copies permissions, fills it through a FileWriter and flushes it; replace_file then
 * renames it over the target, while create_file renames only when no target exists. On every
 * failure the temporary file is removed and errno keeps the cause from the failing step.
 * FileWriter buffers small pieces, writes large ones directly, and once one write fails, every
 * later call fails too.
 */
#include "saved/store/store_file.h"

#include "platform/file_access.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace kesvane::store_file {

namespace {

namespace fs = std::filesystem;

struct TargetParts {
    std::string folder;
    std::string name;
};

// A bare name has no parent, so the folder becomes "." and folder + "/" + name still names a file
// in the current folder: "store.dat" gives {".", "store.dat"}.
TargetParts split(const std::string& target) {
    const fs::path path = platform::native_path(target);
    std::string folder = platform::utf8_path(path.parent_path());
    return {folder.empty() ? std::string(".") : folder, platform::utf8_path(path.filename())};
}

// Temporary names are "<name>.tmp-<pid>-<sequence>". remove_stale_temps depends on the process id
// following the prefix directly.
std::string temp_prefix(const TargetParts& parts) {
    return parts.name + ".tmp-";
}

// A rewrite killed half-way leaves its temporary file behind. Those of
// processes that no longer run are removed; a live writer's file is kept.
void remove_stale_temps(const TargetParts& parts) {
    const std::string prefix = temp_prefix(parts);
    for (const std::string& name : platform::folder_entries(parts.folder)) {
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string path = parts.folder + "/" + name;
        // strtol stops at the '-' after the id, so "a.dat.tmp-4211-3" yields 4211.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (platform::writer_is_gone(path, pid)) {
            platform::remove_file(path);
        }
    }
}

struct TempFile {
    std::string path;
    int fd = -1;
};

// The counter is shared by every call in the process, so a name is unlikely to repeat. Only a name
// that already exists (EEXIST) leads to another try, up to 100. Any other error returns at once
// with fd -1 and errno unchanged.
TempFile create_temp(const TargetParts& parts) {
    static unsigned sequence = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        TempFile temp;
        temp.path = parts.folder + "/" + temp_prefix(parts) +
                    std::to_string(platform::process_id()) + "-" + std::to_string(++sequence);
        temp.fd = platform::open_file(temp.path, platform::OpenFor::creating_new);
        if (temp.fd >= 0) {
            // This mark is what keeps a stale-temporary sweep from removing the file while it is
            // being written.
            platform::mark_as_being_written(temp.fd);
            return temp;
        }
        if (errno != EEXIST) {
            return temp;
        }
    }
    return {};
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
    platform::copy_permissions(like_fd, temp.fd);
    bool written = false;
    {
        FileWriter writer(temp.fd);
        // When fill fails, finish is skipped, so the bytes still buffered are never written.
        written = fill(writer) && writer.finish();
    }
    if (!written || !platform::flush_file(temp.fd)) {
        // The caller reports why the write failed, not why the clean-up did.
        const int error = errno;
        platform::close_file(temp.fd);
        platform::remove_file(temp.path);
        temp.fd = -1;
        errno = error;
    }
    return temp;
}

// Only the view is captured, so the bytes must outlive the returned function. Both callers use it
// within the same call.
std::function<bool(FileWriter&)> whole(std::string_view bytes) {
    return [bytes](FileWriter& writer) { return writer.put(bytes); };
}

} // namespace

// A read of 0 bytes (end of file) counts as failure. Short reads continue at the advanced offset
// until `size` bytes have arrived.
bool read_exact_at(int fd, char* out, size_t size, uint64_t at) {
    while (size > 0) {
        const long got = platform::read_at(fd, out, size, at);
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
        // A return of 0 counts as failure, so the loop cannot spin forever on a write that makes
        // no progress.
        const long put = platform::write_at(fd, data, left, at);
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

// A request that does not fit flushes the buffered bytes first. The buffer grows only when a
// single request exceeds the capacity. On the first room(100), capacity is 0, so an empty flush
// runs, 256 KiB are allocated, and used_ becomes 100. The bytes are left uninitialised for the
// caller to fill.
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
    // Checking failed_ first keeps every later flush failing once any write has failed.
    if (failed_ || !write_out(buffer_.get(), used_)) {
        return false;
    }
    used_ = 0;
    return true;
}

bool FileWriter::write_out(const char* data, size_t left) {
    while (left > 0) {
        const long put = platform::write_next(fd_, data, left);
        if (put <= 0) {
            // failed_ is set here so that room, put and finish fail from now on.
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
                 const std::function<bool(FileWriter&)>& fill,
                 const std::function<void()>& let_go) {
    const TargetParts parts = split(target);
    TempFile temp = write_temp(parts, like_fd, fill);
    if (temp.fd < 0) {
        return -1;
    }
    // let_go runs only after the new file is complete, so a failed write leaves the caller's
    // handle on the target untouched.
    if (platform::kOpenFileBlocksReplace && let_go) {
        let_go();
    }
    if (!platform::replace_file(temp.path, target)) {
        const int error = errno;
        platform::close_file(temp.fd);
        platform::remove_file(temp.path);
        errno = error;
        return -1;
    }
    // Flushing the folder makes the rename itself survive a crash. The returned descriptor now
    // refers to the file named `target`, and the caller owns it.
    platform::flush_folder(parts.folder);
    return temp.fd;
}

bool create_file(const std::string& target, std::string_view bytes) {
    const TargetParts parts = split(target);
    // With like_fd -1 there is no existing file to take permissions from.
    TempFile temp = write_temp(parts, -1, whole(bytes));
    if (temp.fd < 0) {
        return false;
    }
    // Renamed while still open: the writer's mark keeps a sweep of stale
    // temporaries off the file until it has its name.
    const bool created = platform::rename_no_replace(temp.path, target);
    platform::close_file(temp.fd);
    if (!created) {
        platform::remove_file(temp.path);
    } else {
        platform::flush_folder(parts.folder);
    }
    return created;
}

} // namespace kesvane::store_file
