/*
 * Provides the steps RecordStore's operations share: opening and identifying the store file,
 * reading and checking its head, mapping it, loading a contiguous copy of the records for reads,
 * finding fields by name, building Failure values and replacing the whole file. read_store reads
 * the head in two stages, first up to the field table and then the rest once head_size knows its
 * length, before describe builds the layout and the file is mapped. replace_records writes a new
 * file through store_file::replace_file, then moves the OpenStore's descriptor and mapping over to
 * it and resets its counters, position and read copy.
 */
#include "saved/store/open_store.h"

#include "text/gbk_text.h"

#include "platform/paths.h"

#include <algorithm>
#include <cerrno>

namespace kesvane::store_detail {

std::string path_key(const std::string& path) {
    // Two paths name the same store when their absolute forms match ignoring ASCII case;
    // is_open_store also compares file identity for other spellings or links.
    return ascii_lower(platform::absolute_path(path));
}

bool is_open_store(const OpenStore* store, const std::string& path) {
    return store && (store->key == path_key(path) || platform::is_same_file(path, store->fd));
}

int open_file(const std::string& path, bool& writable, int& read_only_errno) {
    int fd = platform::open_file(path, platform::OpenFor::reading_and_writing);
    writable = fd >= 0;
    // Only permission and read-only errors fall back to reading; any other error, such as a
    // missing file, returns the negative descriptor with errno left for cause().
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // Saved before the second open can change errno.
        read_only_errno = errno;
        fd = platform::open_file(path, platform::OpenFor::reading);
    }
    return fd;
}

bool map_file(OpenStore& store, uint64_t file_size) {
    store.mapping = platform::map_file(store.fd, file_size, store.writable);
    return store.mapping.bytes != nullptr;
}

bool map_up_to(OpenStore& store, uint64_t end) {
    return platform::extend_mapping(store.fd, store.mapping, end, store.writable);
}

std::unique_ptr<OpenStore> read_store(int fd, bool writable) {
    auto store = std::make_unique<OpenStore>();
    store->fd = fd;
    store->writable = writable;
    platform::FileFacts info;
    // Directories and other non-regular files are refused.
    if (!platform::describe_open_file(fd, info) || !info.regular) {
        return nullptr;
    }
    const uint64_t file_size = info.size;
    // The first read takes at most kFieldTableAt bytes, enough for head_size to learn how long the
    // whole head is.
    std::string head(std::min<uint64_t>(file_size, format::kFieldTableAt), '\0');
    if (!store_file::read_exact_at(fd, head.data(), head.size(), 0)) {
        return nullptr;
    }
    const auto head_size = format::head_size(head, file_size);
    if (!head_size) {
        return nullptr;
    }
    head.resize(*head_size);
    // Only the part after kFieldTableAt is read, so the first bytes are not read twice.
    if (!store_file::read_exact_at(fd, head.data() + format::kFieldTableAt,
                                   *head_size - format::kFieldTableAt, format::kFieldTableAt)) {
        return nullptr;
    }
    auto layout = format::describe(head, file_size);
    // The file is mapped only once the layout has been accepted.
    if (!layout || !map_file(*store, file_size)) {
        return nullptr;
    }
    store->layout = std::move(*layout);
    store->count = store->layout.whole_records;
    store->next_serial = store->layout.next_serial;
    // A non-empty store starts on record 1; 0 means no record.
    store->current = store->count > 0 ? 1 : 0;
    return store;
}

bool ensure_loaded(OpenStore& store) {
    if (store.loaded) {
        return true;
    }
    // size_t{count} widens before multiplying, so the byte count does not wrap in 32 bits.
    store.copy.resize(size_t{store.count} * store.layout.record_length);
    if (!store_file::read_exact_at(store.fd, store.copy.data(), store.copy.size(),
                                   store.layout.data_offset)) {
        // On a failed read the partial copy is dropped and loaded stays false, so the next read
        // tries again.
        store.copy.clear();
        return false;
    }
    store.loaded = true;
    return true;
}

namespace {

const format::Field* find_field(const OpenStore& store, const std::string& name) {
    for (const auto& field : store.layout.fields) {
        if (field.name == name) {
            return &field;
        }
    }
    // An exact name is preferred; otherwise the name is matched ignoring ASCII case against each
    // field's lowered name.
    const std::string lower = ascii_lower(name);
    for (const auto& field : store.layout.fields) {
        if (field.lower_name == lower) {
            return &field;
        }
    }
    return nullptr;
}

} // namespace

const format::Field* find_text_field(const OpenStore& store, const std::string& name) {
    const format::Field* field = find_field(store, name);
    return field && field->is_text() ? field : nullptr;
}

OpenStore* writable_record(OpenStore* store) {
    // A write needs a writable store that is positioned on a record.
    return store && store->writable && store->current > 0 ? store : nullptr;
}

Failure cause(FailureKind kind, const std::string& path) {
    const int error = errno;
    return {kind, path + ": " + std::strerror(error), error};
}

Failure refusal(std::string why) {
    return {FailureKind::refused, std::move(why), 0};
}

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
    // Count is encoded at offset 0 and the next serial at offset 4, then both go to `at` in one
    // copy.
    std::string counters(8, '\0');
    format::put_i32(counters, 0, static_cast<int32_t>(count));
    format::put_i32(counters, 4, next_serial);
    std::memcpy(at, counters.data(), counters.size());
}

bool take_back(OpenStore& store) {
    // The mapping is sized from the file as it stands now.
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
    // The head is copied out of the mapping before anything can let go of it, and only the copy
    // gets the new counters.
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
    // A negative descriptor means no replacement happened; store.fd is -1 only when let_go already
    // ran.
    if (fd < 0) {
        const Failure failed = cause(FailureKind::rewrite, store.write_path);
        // The released old file is reopened; when even that fails the OpenStore is destroyed and
        // the store reads as closed.
        if (store.fd < 0 && !take_back(store)) {
            holder.reset();
        }
        return failed;
    }
    // The old mapping and descriptor are released only now that the new file holds the name.
    platform::unmap(store.mapping);
    platform::close_file(store.fd);
    store.fd = fd;
    // Maps exactly the head plus `count` records, the new file's size: data_offset 200 and 3
    // records of 50 bytes give 350.
    if (!map_file(store, store.layout.data_offset + uint64_t{count} * store.layout.record_length)) {
        // The new file is in place; only this process lost sight of it.
        const Failure lost = cause(FailureKind::open, store.write_path);
        holder.reset();
        return lost;
    }
    store.count = count;
    store.next_serial = next_serial;
    store.current = store.count > 0 ? 1 : 0;
    // Nothing has been written through the new mapping yet.
    store.dirty = false;
    // The rename is what others see of this write.
    store.mapped_writes = false;
    // The copy holds the old file's records, so it is dropped and read again at the next read.
    store.loaded = false;
    store.copy = std::string();
    return {};
}

} // namespace kesvane::store_detail
