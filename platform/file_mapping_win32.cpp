#include "platform/file_mapping.h"

#include "platform/win32_text.h"

#include <cerrno>

namespace kesvane::platform {

using win32::failed;
using win32::handle_of;

Mapping map_file(int fd, uint64_t file_size, bool writable) {
    // A writable mapping larger than the file would make the file longer:
    // the mapping covers the file exactly.
    const HANDLE section = CreateFileMappingW(
        handle_of(fd), nullptr, writable ? PAGE_READWRITE : PAGE_READONLY,
        static_cast<DWORD>(file_size >> 32), static_cast<DWORD>(file_size), nullptr);
    if (section == nullptr) {
        failed(GetLastError());
        return {};
    }
    void* bytes = MapViewOfFile(section, writable ? FILE_MAP_READ | FILE_MAP_WRITE : FILE_MAP_READ,
                                0, 0, static_cast<SIZE_T>(file_size));
    const DWORD error = GetLastError();
    // The view keeps the section alive.
    CloseHandle(section);
    if (bytes == nullptr) {
        failed(error);
        return {};
    }
    return {static_cast<char*>(bytes), static_cast<size_t>(file_size)};
}

bool extend_mapping(int fd, Mapping& mapping, uint64_t end, bool writable) {
    if (end <= mapping.length) {
        return true;
    }
    // Both views show the same file, so nothing is copied between them.
    Mapping larger = map_file(fd, end, writable);
    if (larger.bytes == nullptr) {
        return false;
    }
    unmap(mapping);
    mapping = larger;
    return true;
}

void unmap(Mapping& mapping) {
    if (mapping.bytes != nullptr) {
        UnmapViewOfFile(mapping.bytes);
    }
    mapping = {};
}

bool flush_mapped_file(int fd, const Mapping& mapping) {
    // The view's pages first, then the file's own buffers and data.
    if (mapping.bytes != nullptr && !FlushViewOfFile(mapping.bytes, 0)) {
        return failed(GetLastError());
    }
    return FlushFileBuffers(handle_of(fd)) || failed(GetLastError());
}

} // namespace kesvane::platform
