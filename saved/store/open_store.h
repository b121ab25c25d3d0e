// The open store's state and the steps that RecordStore's operations share:
// opening and mapping the file, the copy for reads, field lookup, failures,
// and the whole-store replacement.
#pragma once

#include "saved/store/record_store.h"
#include "saved/store/store_file.h"
#include "saved/store/store_format.h"
#include "text/outcome.h"

#include "platform/file_access.h"
#include "platform/file_mapping.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kesvane {

namespace format = store_format;

// A store that is open. The file is mapped into memory, shared: a field
// written into the mapping is in the file at once, so a crash or a kill of
// the program loses nothing, and no system call is spent on it. Only what
// changes the file's size goes through a system call. close() flushes
// the file to the disk once, after the last change, and then touches its
// times if a record was written through the mapping. On POSIX the mapping
// reaches past the end of the file, so that appended records seldom need a
// new mapping (see platform/file_mapping.h).
// Reads go to a copy of the records read in one piece at the first read
// and kept in step with every write: one large read costs less than
// faulting in the mapping page by page.
struct OpenStore {
    int fd = -1;
    bool writable = false;
    int read_only_errno = 0; // why the file could not be opened for writing
    std::string write_path;  // symbolic links resolved: renames replace the file itself
    std::string key;         // full path, ASCII letters lowered
    format::Layout layout;
    uint32_t count = 0;
    int32_t next_serial = 0;
    platform::Mapping mapping;
    uint32_t current = 0;       // from 1; 0 while the store has no record
    bool dirty = false;         // written since the last flush to the disk
    bool mapped_writes = false; // records written through the mapping since opened
    bool loaded = false;
    std::string copy; // count records when loaded

    OpenStore() = default;
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;
    ~OpenStore() {
        platform::unmap(mapping);
        platform::close_file(fd);
    }

    uint64_t record_at(uint32_t n) const {
        return layout.data_offset + uint64_t{n - 1} * layout.record_length;
    }
    char* record_bytes(uint32_t n) const { return mapping.bytes + record_at(n); }
    // Writes `size` bytes at `at` in record n, in the file and in the copy.
    void put(uint32_t n, uint32_t at, const char* bytes, size_t size) {
        std::memcpy(record_bytes(n) + at, bytes, size);
        if (loaded) {
            std::memcpy(copy.data() + size_t{n - 1} * layout.record_length + at, bytes, size);
        }
        dirty = true;
        mapped_writes = true;
    }
    std::string_view head() const {
        return {mapping.bytes, static_cast<size_t>(layout.data_offset)};
    }
};

namespace store_detail {

std::string path_key(const std::string& path);
bool is_open_store(const OpenStore* store, const std::string& path);
// Opens for writing, else for reading (setting `read_only_errno` to why).
int open_file(const std::string& path, bool& writable, int& read_only_errno);
// Maps the store's file; the mapping covers at least `file_size` bytes.
bool map_file(OpenStore& store, uint64_t file_size);
// Makes the mapping reach `end`, which the file already reaches.
bool map_up_to(OpenStore& store, uint64_t end);
// The store in `fd`, or null when it is not a sound store.
std::unique_ptr<OpenStore> read_store(int fd, bool writable);
// Reads the records into the copy once.
bool ensure_loaded(OpenStore& store);
// Only text fields are read and written by name; fields of other types are
// kept byte for byte but never interpreted.
const format::Field* find_text_field(const OpenStore& store, const std::string& name);
OpenStore* writable_record(OpenStore* store);
// A system call failed on `path`: errno says why. Read before anything else
// can change it.
Failure cause(FailureKind kind, const std::string& path);
Failure refusal(std::string why);
// Why a write cannot even start.
Failure not_writable(const OpenStore* store, FailureKind kind);
void put_counters(char* at, uint32_t count, int32_t next_serial);
// Opens and maps the store's file again after a replacement that let go of
// it was refused; the file is the one let go of, untouched.
bool take_back(OpenStore& store);
// Puts the new file that `records` writes after the store's header and
// field table in place of the store's file, and makes it the open one. The
// old file stays untouched when anything fails. `holder` is emptied when the
// new file cannot be mapped.
Done replace_records(std::unique_ptr<OpenStore>& holder, uint32_t count, int32_t next_serial,
                     const std::function<bool(store_file::FileWriter&)>& records);

// The three fields of a TrackingRecord, each null when the store lacks it.
struct RecordFields {
    const format::Field* fields[3];
    explicit RecordFields(const OpenStore& store)
        : fields{find_text_field(store, number_field()), find_text_field(store, company_field()),
                 find_text_field(store, note_field())} {}

    // What three write_field calls would leave in `record`; a missing field
    // is skipped, as its write would fail.
    void store(char* record, const TrackingRecord& source) const {
        const std::string* texts[] = {&source.number, &source.company, &source.note};
        for (int i = 0; i < 3; ++i) {
            if (fields[i]) {
                format::store_text(record + fields[i]->offset, fields[i]->width, *texts[i]);
            }
        }
    }
};

} // namespace store_detail

} // namespace kesvane
