#include "saved/store/store_fingerprint.h"

#include "platform/file_access.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace kesvane {

namespace {

// Large enough that a store of many megabytes costs few system calls, small
// enough to stay in the cache while it is summed.
constexpr size_t kPiece = size_t{256} << 10;

Failure failed(FailureKind kind, const std::string& path, const char* step) {
    const int error = errno;
    return Failure{kind, std::string(step) + " " + path + ": " + std::strerror(error), error};
}

struct FileCloser {
    int fd;
    ~FileCloser() { platform::close_file(fd); }
};

// Fills `buffer` as far as the file goes, so that the pieces summed are the
// same for the same bytes whatever sizes the reads come back in. -1 on a
// failed read.
long read_piece(int fd, char* buffer, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        const long got = platform::read_next(fd, buffer + filled, size - filled);
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    return static_cast<long>(filled);
}

uint64_t mix(uint64_t sum, uint64_t piece) {
    // Order matters: the same pieces in another order are other bytes.
    sum ^= piece + 0x9E3779B97F4A7C15ULL + (sum << 6) + (sum >> 2);
    return sum * 0xFF51AFD7ED558CCDULL;
}

} // namespace

Outcome<StoreFingerprint> fingerprint_file(const std::string& path) {
    // A FIFO put in the store's place does not hang the open.
    const int fd = platform::open_file(path, platform::OpenFor::reading);
    if (fd < 0) {
        return failed(FailureKind::open, path, "opening");
    }
    const FileCloser closer{fd};
    platform::FileFacts info;
    if (!platform::describe_open_file(fd, info)) {
        return failed(FailureKind::read, path, "looking at");
    }
    if (!info.regular) {
        return Failure{FailureKind::open, path + " is no regular file", 0};
    }
    const auto buffer = std::make_unique<char[]>(kPiece);
    StoreFingerprint print;
    for (;;) {
        const long got = read_piece(fd, buffer.get(), kPiece);
        if (got < 0) {
            return failed(FailureKind::read, path, "reading");
        }
        if (got == 0) {
            break;
        }
        const std::string_view piece(buffer.get(), static_cast<size_t>(got));
        print.hash = mix(print.hash, std::hash<std::string_view>{}(piece));
        print.size += static_cast<uint64_t>(got);
    }
    return print;
}

} // namespace kesvane
