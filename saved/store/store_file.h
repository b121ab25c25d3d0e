// File access for the store engine: whole reads and writes at an
// offset, and whole-file replacement that a crash or a kill at any moment
// leaves either before or after, never in between.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kesvane::store_file {

// False when the file ends before `size` bytes could be read.
bool read_exact_at(int fd, char* out, size_t size, uint64_t at);

bool write_all_at(int fd, std::string_view bytes, uint64_t at);

// Takes a new file's bytes in order and writes them in large pieces, so
// that a file of many megabytes is never held whole in memory.
class FileWriter {
public:
    explicit FileWriter(int fd);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // `size` bytes to fill at the end of what was written so far; valid
    // until the next call. Null when an earlier write failed.
    char* room(size_t size);
    bool put(std::string_view bytes);
    // Writes what is still buffered; false when any write failed.
    bool finish();

private:
    bool flush();
    bool write_out(const char* data, size_t size);
    int fd_;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t used_ = 0;
    bool failed_ = false;
};

// Writes the bytes that `fill` gives to a new file in the folder of
// `target`, flushes it to the disk and renames it over `target`. The new
// file takes the permissions of the file open as `like_fd`. Returns the new
// file opened for reading and writing, or -1 when `target` was left as it
// was (also when `fill` returns false); errno then tells why. Where an open
// file cannot be replaced (Windows), `let_go` is called once the new file is
// written, just before it takes the name: the caller closes what it holds of
// `target` there.
int replace_file(const std::string& target, int like_fd,
                 const std::function<bool(FileWriter&)>& fill,
                 const std::function<void()>& let_go = {});
int replace_file(const std::string& target, std::string_view bytes, int like_fd);

// Removes the temporary files that rewrites of `target` killed half-way
// left behind; those of a writer that still runs are kept.
void remove_stale_temporaries(const std::string& target);

// Like replace_file, but only when nothing exists at `target`; an existing
// file is never touched, even one that appears while this runs.
bool create_file(const std::string& target, std::string_view bytes);

} // namespace kesvane::store_file
