// A store's file mapped into memory, shared with the file: a byte written
// into the mapping is in the file. POSIX lets the mapping reach past the
// file's end, so it is made larger than the file and rarely moves; on
// Windows a writable mapping larger than its file makes the file longer,
// so there it covers the file exactly and moves whenever the file grows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kesvane::platform {

struct Mapping {
    char* bytes = nullptr;
    size_t length = 0; // bytes of address space the mapping covers
};

// Maps the file open as `fd`, at least its first `file_size` bytes; a
// mapping with null bytes when that fails (errno tells why).
Mapping map_file(int fd, uint64_t file_size, bool writable);

// Makes `mapping` reach `end`, which the file must already reach; the
// mapping may move. False, with the old mapping kept, when it cannot.
bool extend_mapping(int fd, Mapping& mapping, uint64_t end, bool writable);

void unmap(Mapping& mapping);

// The mapped changes and the file's data on the disk.
bool flush_mapped_file(int fd, const Mapping& mapping);

} // namespace kesvane::platform
