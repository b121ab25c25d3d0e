#include "saved/store/record_store.h"

#include "saved/store/store_file.h"
#include "saved/store/store_format.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"

#include "platform/file_access.h"
#include "platform/file_mapping.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>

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

namespace {

std::string path_key(const std::string& path) {
    return ascii_lower(platform::absolute_path(path));
}

bool is_open_store(const OpenStore* store, const std::string& path) {
    return store && (store->key == path_key(path) || platform::is_same_file(path, store->fd));
}

int open_file(const std::string& path, bool& writable, int& read_only_errno) {
    int fd = platform::open_file(path, platform::OpenFor::reading_and_writing);
    writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        read_only_errno = errno;
        fd = platform::open_file(path, platform::OpenFor::reading);
    }
    return fd;
}

// Maps the store's file; the mapping covers at least `file_size` bytes.
bool map_file(OpenStore& store, uint64_t file_size) {
    store.mapping = platform::map_file(store.fd, file_size, store.writable);
    return store.mapping.bytes != nullptr;
}

// Makes the mapping reach `end`, which the file already reaches.
bool map_up_to(OpenStore& store, uint64_t end) {
    return platform::extend_mapping(store.fd, store.mapping, end, store.writable);
}

std::unique_ptr<OpenStore> read_store(int fd, bool writable) {
    auto store = std::make_unique<OpenStore>();
    store->fd = fd;
    store->writable = writable;
    platform::FileFacts info;
    if (!platform::describe_open_file(fd, info) || !info.regular) {
        return nullptr;
    }
    const uint64_t file_size = info.size;
    std::string head(std::min<uint64_t>(file_size, format::kFieldTableAt), '\0');
    if (!store_file::read_exact_at(fd, head.data(), head.size(), 0)) {
        return nullptr;
    }
    const auto head_size = format::head_size(head, file_size);
    if (!head_size) {
        return nullptr;
    }
    head.resize(*head_size);
    if (!store_file::read_exact_at(fd, head.data() + format::kFieldTableAt,
                                   *head_size - format::kFieldTableAt, format::kFieldTableAt)) {
        return nullptr;
    }
    auto layout = format::describe(head, file_size);
    if (!layout || !map_file(*store, file_size)) {
        return nullptr;
    }
    store->layout = std::move(*layout);
    store->count = store->layout.whole_records;
    store->next_serial = store->layout.next_serial;
    store->current = store->count > 0 ? 1 : 0;
    return store;
}

bool ensure_loaded(OpenStore& store) {
    if (store.loaded) {
        return true;
    }
    store.copy.resize(size_t{store.count} * store.layout.record_length);
    if (!store_file::read_exact_at(store.fd, store.copy.data(), store.copy.size(),
                                   store.layout.data_offset)) {
        store.copy.clear();
        return false;
    }
    store.loaded = true;
    return true;
}

const format::Field* find_field(const OpenStore& store, const std::string& name) {
    for (const auto& field : store.layout.fields) {
        if (field.name == name) {
            return &field;
        }
    }
    const std::string lower = ascii_lower(name);
    for (const auto& field : store.layout.fields) {
        if (field.lower_name == lower) {
            return &field;
        }
    }
    return nullptr;
}

// Only text fields are read and written by name; fields of other types are
// kept byte for byte but never interpreted.
const format::Field* find_text_field(const OpenStore& store, const std::string& name) {
    const format::Field* field = find_field(store, name);
    return field && field->is_text() ? field : nullptr;
}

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

OpenStore* writable_record(OpenStore* store) {
    return store && store->writable && store->current > 0 ? store : nullptr;
}

// A system call failed on `path`: errno says why. Read before anything else
// can change it.
Failure cause(FailureKind kind, const std::string& path) {
    const int error = errno;
    return {kind, path + ": " + std::strerror(error), error};
}

Failure refusal(std::string why) {
    return {FailureKind::refused, std::move(why), 0};
}

// Why a write cannot even start.
Failure not_writable(const OpenStore* store, FailureKind kind) {
    if (!store) {
        return {kind, "no store is open", 0};
    }
    if (!store->writable) {
        const int error = store->read_only_errno;
        return {kind, store->write_path + ": opened read-only: " + std::strerror(error), error};
    }
    return {kind, store->write_path + ": no current record, or the store is full", 0};
}

void put_counters(char* at, uint32_t count, int32_t next_serial) {
    std::string counters(8, '\0');
    format::put_i32(counters, 0, static_cast<int32_t>(count));
    format::put_i32(counters, 4, next_serial);
    std::memcpy(at, counters.data(), counters.size());
}

// Opens and maps the store's file again after a replacement that let go of
// it was refused; the file is the one let go of, untouched.
bool take_back(OpenStore& store) {
    store.fd = platform::open_file(store.write_path, platform::OpenFor::reading_and_writing);
    platform::FileFacts info;
    return store.fd >= 0 && platform::describe_open_file(store.fd, info) &&
           map_file(store, info.size);
}

// Puts the new file that `records` writes after the store's header and
// field table in place of the store's file, and makes it the open one. The
// old file stays untouched when anything fails. `holder` is emptied when the
// new file cannot be mapped.
Done replace_records(std::unique_ptr<OpenStore>& holder, uint32_t count, int32_t next_serial,
                     const std::function<bool(store_file::FileWriter&)>& records) {
    OpenStore& store = *holder;
    std::string head(store.head());
    format::put_i32(head, format::kRecordCountAt, static_cast<int32_t>(count));
    format::put_i32(head, format::kNextSerialAt, next_serial);
    // Windows replaces no file that is open or mapped, even by this process:
    // there the store lets go of its file just before the new one takes its
    // name, and takes the old one back when the replacement is refused.
    const auto let_go = [&store] {
        platform::unmap(store.mapping);
        platform::close_file(store.fd);
        store.fd = -1;
    };
    const int fd = store_file::replace_file(
        store.write_path, store.fd,
        [&](store_file::FileWriter& writer) { return writer.put(head) && records(writer); },
        let_go);
    if (fd < 0) {
        const Failure failed = cause(FailureKind::rewrite, store.write_path);
        if (store.fd < 0 && !take_back(store)) {
            holder.reset();
        }
        return failed;
    }
    platform::unmap(store.mapping);
    platform::close_file(store.fd);
    store.fd = fd;
    if (!map_file(store, store.layout.data_offset + uint64_t{count} * store.layout.record_length)) {
        // The new file is in place; only this process lost sight of it.
        const Failure lost = cause(FailureKind::open, store.write_path);
        holder.reset();
        return lost;
    }
    store.count = count;
    store.next_serial = next_serial;
    store.current = store.count > 0 ? 1 : 0;
    store.dirty = false;
    // The rename is what others see of this write.
    store.mapped_writes = false;
    store.loaded = false;
    store.copy = std::string();
    return {};
}

} // namespace

RecordStore::RecordStore() = default;

RecordStore::~RecordStore() {
    close();
}

Done RecordStore::open(const std::string& path) {
    if (path.empty() || is_open_store(open_.get(), path)) {
        return refusal(path.empty() ? "no store file" : path + ": open already");
    }
    close();
    bool writable = false;
    int read_only_errno = 0;
    const int fd = open_file(path, writable, read_only_errno);
    if (fd < 0) {
        return cause(FailureKind::open, path);
    }
    // A refused file is closed with the store read from it.
    errno = 0;
    auto store = read_store(fd, writable);
    if (store) {
        store->read_only_errno = read_only_errno;
    }
    if (!store) {
        return errno != 0 ? cause(FailureKind::read, path)
                          : Failure{FailureKind::open, path + ": not a sound store", 0};
    }
    const std::string resolved = platform::resolved_path(path);
    store->write_path = resolved.empty() ? path : resolved;
    store->key = path_key(path);
    open_ = std::move(store);
    return {};
}

void RecordStore::close() {
    if (!open_) {
        return;
    }
    if (open_->mapped_writes) {
        // Writes through the mapping leave the file's times alone; a failure
        // here costs only the notice to others.
        static_cast<void>(platform::touch_file(open_->fd));
    }
    if (open_->dirty) {
        static_cast<void>(platform::flush_mapped_file(open_->fd, open_->mapping));
    }
    open_.reset();
}

bool RecordStore::is_open() const {
    return open_ != nullptr;
}

bool RecordStore::load_records() {
    return open_ && ensure_loaded(*open_);
}

int RecordStore::count_records() const {
    return open_ ? static_cast<int>(open_->count) : 0;
}

bool RecordStore::go_first() {
    if (!open_ || open_->count == 0) {
        return false;
    }
    open_->current = 1;
    return true;
}

bool RecordStore::go_next() {
    if (!open_ || open_->current == 0 || open_->current >= open_->count) {
        return false;
    }
    ++open_->current;
    return true;
}

bool RecordStore::go_to_record(int n) {
    if (!open_ || open_->count == 0) {
        return false;
    }
    open_->current = static_cast<uint32_t>(std::clamp<int64_t>(n, 1, open_->count));
    return true;
}

Done RecordStore::append_blank() {
    if (!open_ || !open_->writable || open_->count >= static_cast<uint32_t>(INT32_MAX)) {
        return not_writable(open_.get(), FailureKind::append);
    }
    OpenStore& store = *open_;
    const int32_t serial = format::serial_for_append(store.next_serial);
    const int32_t next_serial = format::serial_after(serial);
    const uint32_t count = store.count + 1;

    // The count goes first: a crash before the record is written leaves a
    // store whose last record is cut short, which opens with the others.
    char* counters = store.mapping.bytes + format::kRecordCountAt;
    char before[8];
    std::memcpy(before, counters, sizeof before);
    put_counters(counters, count, next_serial);
    store.dirty = true;
    std::string record(store.layout.record_length, '\0');
    format::put_i32(record, 0, serial);
    // The one system call of an add: it makes the file longer.
    if (!store_file::write_all_at(store.fd, record, store.record_at(count))) {
        const Failure failed = cause(FailureKind::append, store.write_path);
        std::memcpy(counters, before, sizeof before);
        return failed;
    }
    // The mapping reaches the new record once the file does: on Windows a
    // mapping cannot reach past the file's end. A record past the count is
    // not read, so a failure here leaves the store as it was.
    if (!map_up_to(store, store.record_at(count) + store.layout.record_length)) {
        const Failure failed = cause(FailureKind::append, store.write_path);
        std::memcpy(counters, before, sizeof before);
        return failed;
    }
    store.count = count;
    store.next_serial = next_serial;
    store.current = count;
    if (store.loaded) {
        store.copy += record;
    }
    return {};
}

std::string RecordStore::read_field(const std::string& name) {
    if (!open_ || open_->current == 0) {
        return {};
    }
    OpenStore& store = *open_;
    const format::Field* field = find_text_field(store, name);
    if (!field || !ensure_loaded(store)) {
        return {};
    }
    return format::load_text(
        store.copy.data() + size_t{store.current - 1} * store.layout.record_length + field->offset,
        field->width);
}

Done RecordStore::write_field(const std::string& name, const std::string& text) {
    OpenStore* store = writable_record(open_.get());
    if (!store) {
        return not_writable(open_.get(), FailureKind::write);
    }
    const format::Field* field = find_text_field(*store, name);
    if (!field) {
        return refusal("no text field named " + name);
    }
    std::string bytes(field->width, '\0');
    format::store_text(bytes.data(), field->width, text);
    store->put(store->current, field->offset, bytes.data(), bytes.size());
    return {};
}

Done RecordStore::modify_record(const std::string& number, const std::string& company,
                                const std::string& note) {
    OpenStore* store = writable_record(open_.get());
    if (!store) {
        return not_writable(open_.get(), FailureKind::write);
    }
    const RecordFields fields(*store);
    for (const format::Field* field : fields.fields) {
        if (!field) {
            return refusal("the store lacks one of its three fields");
        }
    }
    // The three fields are put together and copied into the record at once;
    // bytes between the fields are kept.
    std::string record(store->record_bytes(store->current), store->layout.record_length);
    fields.store(record.data(), {number, company, note});
    store->put(store->current, 0, record.data(), record.size());
    return {};
}

Done RecordStore::mark_deleted() {
    OpenStore* store = writable_record(open_.get());
    if (!store) {
        return not_writable(open_.get(), FailureKind::write);
    }
    std::string word(store->record_bytes(store->current), format::kRecordWordSize);
    format::put_i32(word, 0, format::deleted_word(format::get_i32(word, 0)));
    store->put(store->current, 0, word.data(), word.size());
    return {};
}

Done RecordStore::purge_marked() {
    if (!open_ || !open_->writable) {
        return not_writable(open_.get(), FailureKind::rewrite);
    }
    OpenStore& store = *open_;
    const uint32_t length = store.layout.record_length;
    uint32_t kept = 0;
    for (uint32_t n = 1; n <= store.count; ++n) {
        kept += format::get_i32(std::string_view(store.record_bytes(n), length), 0) >= 0;
    }
    if (kept == store.count) {
        store.current = store.count > 0 ? 1 : 0;
        return {};
    }
    return replace_records(open_, kept, store.next_serial, [&](store_file::FileWriter& writer) {
        for (uint32_t n = 1; n <= store.count; ++n) {
            const std::string_view record(store.record_bytes(n), length);
            if (format::get_i32(record, 0) >= 0 && !writer.put(record)) {
                return false;
            }
        }
        return true;
    });
}

Done RecordStore::clear() {
    if (!open_ || !open_->writable) {
        return not_writable(open_.get(), FailureKind::rewrite);
    }
    return replace_records(open_, 0, open_->next_serial,
                           [](store_file::FileWriter&) { return true; });
}

Done RecordStore::rewrite(const std::vector<TrackingRecord>& records) {
    if (!open_ || !open_->writable || records.size() > static_cast<size_t>(INT32_MAX)) {
        return not_writable(open_.get(), FailureKind::rewrite);
    }
    OpenStore& store = *open_;
    const RecordFields fields(store);
    const uint32_t length = store.layout.record_length;
    // The serials the appends would hand out, from the header's next one.
    int32_t next_serial = store.next_serial;
    for (size_t i = 0; i < records.size(); ++i) {
        next_serial = format::serial_after(format::serial_for_append(next_serial));
    }
    return replace_records(open_, static_cast<uint32_t>(records.size()), next_serial,
                           [&](store_file::FileWriter& writer) {
                               int32_t serial_source = store.next_serial;
                               std::string word(format::kRecordWordSize, '\0');
                               for (const TrackingRecord& source : records) {
                                   char* record = writer.room(length);
                                   if (record == nullptr) {
                                       return false;
                                   }
                                   const int32_t serial = format::serial_for_append(serial_source);
                                   serial_source = format::serial_after(serial);
                                   format::put_i32(word, 0, serial);
                                   std::memcpy(record, word.data(), word.size());
                                   std::memset(record + word.size(), 0, length - word.size());
                                   fields.store(record, source);
                               }
                               return true;
                           });
}

Done RecordStore::append_records(const std::vector<TrackingRecord>& records) {
    if (!open_ || !open_->writable ||
        records.size() > static_cast<size_t>(INT32_MAX) - open_->count) {
        return not_writable(open_.get(), FailureKind::rewrite);
    }
    if (records.empty()) {
        return {};
    }
    OpenStore& store = *open_;
    const RecordFields fields(store);
    const uint32_t length = store.layout.record_length;
    const uint32_t kept = store.count;
    int32_t next_serial = store.next_serial;
    for (size_t i = 0; i < records.size(); ++i) {
        next_serial = format::serial_after(format::serial_for_append(next_serial));
    }
    const uint32_t count = kept + static_cast<uint32_t>(records.size());
    Done appended = replace_records(open_, count, next_serial, [&](store_file::FileWriter& writer) {
        for (uint32_t n = 1; n <= kept; ++n) {
            if (!writer.put(std::string_view(store.record_bytes(n), length))) {
                return false;
            }
        }
        int32_t serial_source = store.next_serial;
        std::string word(format::kRecordWordSize, '\0');
        for (const TrackingRecord& source : records) {
            char* record = writer.room(length);
            if (record == nullptr) {
                return false;
            }
            const int32_t serial = format::serial_for_append(serial_source);
            serial_source = format::serial_after(serial);
            format::put_i32(word, 0, serial);
            std::memcpy(record, word.data(), word.size());
            std::memset(record + word.size(), 0, length - word.size());
            fields.store(record, source);
        }
        return true;
    });
    if (appended) {
        open_->current = count;
    }
    return appended;
}

Done RecordStore::write_in_place(const std::vector<TrackingRecord>& rows) {
    if (!open_ || !open_->writable) {
        return not_writable(open_.get(), FailureKind::rewrite);
    }
    OpenStore& store = *open_;
    const uint32_t count = store.count;
    if (count == 0 || rows.empty()) {
        // No record to position on, or nothing to write.
        if (count > 0 || rows.empty()) {
            return {};
        }
        return refusal("no record to write over");
    }
    const RecordFields fields(store);
    const uint32_t length = store.layout.record_length;
    // Positions beyond the last record are clamped to it, so the last row
    // written there wins.
    const auto source_for = [&](uint32_t n) -> const TrackingRecord* {
        if (n == count && rows.size() > count) {
            return &rows.back();
        }
        return n <= rows.size() ? &rows[n - 1] : nullptr;
    };
    // A store that already holds these texts in this order is left alone.
    bool changed = false;
    std::string scratch(length, '\0');
    for (uint32_t n = 1; n <= count && !changed; ++n) {
        if (const TrackingRecord* source = source_for(n)) {
            std::memcpy(scratch.data(), store.record_bytes(n), length);
            fields.store(scratch.data(), *source);
            changed = std::memcmp(scratch.data(), store.record_bytes(n), length) != 0;
        }
    }
    if (!changed) {
        return {};
    }
    const uint32_t written = store.current;
    Done replaced =
        replace_records(open_, count, store.next_serial, [&](store_file::FileWriter& writer) {
            for (uint32_t n = 1; n <= count; ++n) {
                char* record = writer.room(length);
                if (record == nullptr) {
                    return false;
                }
                std::memcpy(record, store.record_bytes(n), length);
                if (const TrackingRecord* source = source_for(n)) {
                    fields.store(record, *source);
                }
            }
            return true;
        });
    if (replaced) {
        // The last write positioned the store on the last row's record.
        open_->current = std::min<uint32_t>(static_cast<uint32_t>(rows.size()), count);
    } else if (open_) {
        open_->current = written;
    }
    return replaced;
}

} // namespace kesvane
