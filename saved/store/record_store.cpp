/*
 * Implements RecordStore on an OpenStore. Edits to one record (a field, the three fields, the
 * deletion mark) go straight into the shared mapping and the read copy through OpenStore::put;
 * append_blank lengthens the file with one write; purging, clearing, rewriting, bulk appends and
 * in-place rewrites build a whole new file through replace_records. A 1-based current record,
 * moved by go_first, go_next and go_to_record, is the one write_field, modify_record and
 * mark_deleted act on. Serials of appended records come from the header's next serial through
 * serial_for_append and serial_after, and bulk appends reproduce what repeated append_blank calls
 * and field writes would leave.
 */
#include "saved/store/record_store.h"

#include "saved/store/open_store.h"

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

using namespace store_detail;

namespace {

// The header's next serial once `appends` records are appended from `next`.
int32_t serial_after_appends(int32_t next, size_t appends) {
    // Replays the per-append serial steps, so the header ends up as it would after that many
    // append_blank calls.
    for (size_t i = 0; i < appends; ++i) {
        next = format::serial_after(format::serial_for_append(next));
    }
    return next;
}

// Writes `records` as appends after the store's last one would be: each
// with the serial its append_blank would hand out and the fields three
// write_field calls would leave.
bool put_appended(store_file::FileWriter& writer, const OpenStore& store,
                  const std::vector<TrackingRecord>& records) {
    const RecordFields fields(store);
    const uint32_t length = store.layout.record_length;
    // Tracks the header's next serial as each append_blank would advance it.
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
        // Everything after the record word is zeroed before the fields go in, as in a blank
        // append.
        std::memset(record + word.size(), 0, length - word.size());
        fields.store(record, source);
    }
    return true;
}

} // namespace

RecordStore::RecordStore() = default;

RecordStore::~RecordStore() {
    close();
}

Done RecordStore::open(const std::string& path) {
    // The store that is already open is refused rather than closed and reopened.
    if (path.empty() || is_open_store(open_.get(), path)) {
        return refusal(path.empty() ? "no store file" : path + ": open already");
    }
    // Any other open store is closed, with its flush, first.
    close();
    bool writable = false;
    int read_only_errno = 0;
    const int fd = open_file(path, writable, read_only_errno);
    if (fd < 0) {
        return cause(FailureKind::open, path);
    }
    // A refused file is closed with the store read from it.
    errno = 0;
    // Clearing errno beforehand sorts a null result: nonzero means a call failed while reading,
    // zero means the bytes are not a sound store.
    auto store = read_store(fd, writable);
    if (store) {
        store->read_only_errno = read_only_errno;
    }
    if (!store) {
        return errno != 0 ? cause(FailureKind::read, path)
                          : Failure{FailureKind::open, path + ": not a sound store", 0};
    }
    const std::string resolved = platform::resolved_path(path);
    // Falls back to the path as given when resolution yields nothing.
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
    // Flushes only when something was written since opening.
    if (open_->dirty) {
        static_cast<void>(platform::flush_mapped_file(open_->fd, open_->mapping));
    }
    // Destroying the OpenStore unmaps the file and closes its descriptor.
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
    // Stops at the last record without wrapping around.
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
    // An out-of-range n is clamped: 0 or a negative goes to record 1, a value past the end goes to
    // the last record; int64_t keeps the comparison with the unsigned count exact.
    open_->current = static_cast<uint32_t>(std::clamp<int64_t>(n, 1, open_->count));
    return true;
}

Done RecordStore::append_blank() {
    // The count is capped at INT32_MAX because the header holds it as an int32.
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
    // The old counter bytes are kept so each failure below can restore them.
    char before[8];
    std::memcpy(before, counters, sizeof before);
    put_counters(counters, count, next_serial);
    store.dirty = true;
    // The new record is all zeros apart from its serial word.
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
    // In-memory state changes only after both file steps succeed; the new record becomes current.
    store.count = count;
    store.next_serial = next_serial;
    store.current = count;
    if (store.loaded) {
        // The loaded copy grows too, so it stays count records long.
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
    // A missing or non-text field, or a failed load, reads as empty text, the same as an empty
    // field.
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
    // Starting from zeros over the field's full width means any bytes store_text leaves unset are
    // zero instead of the old text.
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
    // All three fields must exist here, whereas RecordFields::store alone skips missing ones.
    for (const format::Field* field : fields.fields) {
        if (!field) {
            return refusal("the store lacks one of its three fields");
        }
    }
    // The three fields are put together and copied into the record at once;
    // bytes between the fields are kept.
    std::string record(store->record_bytes(store->current), store->layout.record_length);
    fields.store(record.data(), {number, company, note});
    // One put of the whole record updates the file and the copy together.
    store->put(store->current, 0, record.data(), record.size());
    return {};
}

Done RecordStore::mark_deleted() {
    OpenStore* store = writable_record(open_.get());
    if (!store) {
        return not_writable(open_.get(), FailureKind::write);
    }
    std::string word(store->record_bytes(store->current), format::kRecordWordSize);
    // Only the record word changes; the fields keep their bytes.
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
        // A record whose word reads negative counts as deleted; each kept record adds 1.
        kept += format::get_i32(std::string_view(store.record_bytes(n), length), 0) >= 0;
    }
    // With nothing marked the file is not rewritten, but the position still resets as after a
    // purge.
    if (kept == store.count) {
        store.current = store.count > 0 ? 1 : 0;
        return {};
    }
    // The header's next serial is kept, so serials carry on from where they were.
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
    // An empty file with the same head; the next serial is kept.
    return replace_records(open_, 0, open_->next_serial,
                           [](store_file::FileWriter&) { return true; });
}

Done RecordStore::rewrite(const std::vector<TrackingRecord>& records) {
    // The size is checked against INT32_MAX because the count becomes an int32 in the header.
    if (!open_ || !open_->writable || records.size() > static_cast<size_t>(INT32_MAX)) {
        return not_writable(open_.get(), FailureKind::rewrite);
    }
    OpenStore& store = *open_;
    // Matches the serials put_appended hands out in order.
    const int32_t next_serial = serial_after_appends(store.next_serial, records.size());
    return replace_records(
        open_, static_cast<uint32_t>(records.size()), next_serial,
        [&](store_file::FileWriter& writer) { return put_appended(writer, store, records); });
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
    const uint32_t length = store.layout.record_length;
    const uint32_t kept = store.count;
    const int32_t next_serial = serial_after_appends(store.next_serial, records.size());
    const uint32_t count = kept + static_cast<uint32_t>(records.size());
    Done appended = replace_records(open_, count, next_serial, [&](store_file::FileWriter& writer) {
        // Existing records are copied byte for byte, then the new ones are appended after them.
        for (uint32_t n = 1; n <= kept; ++n) {
            if (!writer.put(std::string_view(store.record_bytes(n), length))) {
                return false;
            }
        }
        return put_appended(writer, store, records);
    });
    if (appended) {
        // The store is left on the last appended record, as append_blank would leave it.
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
    // Rows with no records are refused; with no rows, or with both empty, nothing is done.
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
        // With 3 records and 5 rows, records 1 and 2 take rows 1 and 2 and record 3 takes row 5;
        // with 5 records and 3 rows, records 4 and 5 keep their bytes.
        if (n == count && rows.size() > count) {
            return &rows.back();
        }
        return n <= rows.size() ? &rows[n - 1] : nullptr;
    };
    // A store that already holds these texts in this order is left alone.
    bool changed = false;
    std::string scratch(length, '\0');
    // Each record is built as it would be written and compared; the loop stops at the first
    // difference.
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
    // Saved so that a failed rewrite can restore the position.
    const uint32_t written = store.current;
    Done replaced =
        replace_records(open_, count, store.next_serial, [&](store_file::FileWriter& writer) {
            for (uint32_t n = 1; n <= count; ++n) {
                char* record = writer.room(length);
                if (record == nullptr) {
                    return false;
                }
                // Each record starts from its current bytes, keeping its serial and every byte
                // outside the three text fields.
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
        // replace_records may have emptied open_; when it did not, the earlier position comes
        // back.
        open_->current = written;
    }
    return replaced;
}

} // namespace kesvane
