#include "platform/file_mapping.h"

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>

namespace kesvane::platform {

namespace {

size_t page_size() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Room for growth beyond the file's end: a few thousand added records
// before the mapping must be moved.
constexpr size_t kMapSlack = size_t{4} << 20;

size_t length_for(uint64_t file_size) {
    const size_t page = page_size();
    return (static_cast<size_t>(file_size) + kMapSlack + page - 1) / page * page;
}

} // namespace

Mapping map_file(int fd, uint64_t file_size, bool writable) {
    const size_t length = length_for(file_size);
    const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
    void* bytes = mmap(nullptr, length, protection, MAP_SHARED, fd, 0);
    if (bytes == MAP_FAILED) {
        return {};
    }
    return {static_cast<char*>(bytes), length};
}

bool extend_mapping(int, Mapping& mapping, uint64_t end, bool) {
    if (end <= mapping.length) {
        return true;
    }
    const size_t length = length_for(std::max<uint64_t>(end, uint64_t{mapping.length} * 2));
    void* bytes = mremap(mapping.bytes, mapping.length, length, MREMAP_MAYMOVE);
    if (bytes == MAP_FAILED) {
        return false;
    }
    mapping = {static_cast<char*>(bytes), length};
    return true;
}

void unmap(Mapping& mapping) {
    if (mapping.bytes != nullptr) {
        munmap(mapping.bytes, mapping.length);
    }
    mapping = {};
}

bool flush_mapped_file(int fd, const Mapping&) {
    // The mapping shares the kernel's pages of the file: syncing the file
    // writes them.
    return fdatasync(fd) == 0;
}

} // namespace kesvane::platform
