// The record-file engine for "WEDB" stores: fixed-length records of text
// fields. Like the engine the program was written for, an open store has
// one current record, and the record operations act on it. Operations that
// can fail give back the cause: which step failed, on which file, and the
// errno.
#pragma once

#include "text/outcome.h"

#include <memory>
#include <string>
#include <vector>

namespace kesvane {

struct TrackingRecord {
    std::string number;  // field "单号", GBK
    std::string company; // field "公司", GBK
    std::string note;    // field "备注", GBK
    friend bool operator==(const TrackingRecord&, const TrackingRecord&) = default;
};

// One store file, opened, read and written through this object. Every
// change is written to the file before the operation returns, so it
// survives a crash or a kill of the program; close() flushes the file to
// the disk once after changes, and touches its times when records were
// written through the memory map (such writes alone leave the times as they
// were, and other copies of the program and the store watcher go by them).
// purge_marked, clear, rewrite and write_in_place write the whole new file
// beside the old one and rename it over. The open file is mapped into
// memory: another program that cuts it shorter in place while it is open
// ends this one (every rewrite of this engine replaces the file instead).
// Any number of objects may exist, each with a store of its own open; one
// object is used from one thread at a time.
struct OpenStore;

class RecordStore {
public:
    RecordStore();
    ~RecordStore(); // closes
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Fails, changing nothing, when this object has the store open already
    // (the same file, or the same full path with ASCII letters compared
    // without case). Otherwise closes its current store and opens `path`,
    // never creating it; a file that is no sound store is refused and left
    // untouched. A last record cut short by a crash is left out. A file that
    // may only be read opens read-only, and every write to it fails. Record
    // 1 becomes current.
    Done open(const std::string& path);
    void close();
    bool is_open() const;

    int count_records() const;
    bool go_first();
    // False on the last record, where nothing changes.
    bool go_next();
    // Clamps `n` to the records there are; fails only on an empty store.
    bool go_to_record(int n);
    [[nodiscard]] Done append_blank();

    // The current record's three fields; empty texts without a current
    // record.
    TrackingRecord read_record();
    // Every record of the store, in order; the last one becomes current.
    // Fails when no store is open or its records cannot be read.
    Outcome<std::vector<TrackingRecord>> read_all_records();
    // Only fields of the text type are read and written by name; the bytes
    // of fields of other types are kept as they are. Names ignore ASCII
    // case.
    std::string read_field(const std::string& name);
    [[nodiscard]] Done write_field(const std::string& name, const std::string& text);
    // One write covering the three fields; fails, writing nothing, when the
    // store lacks one of them.
    [[nodiscard]] Done modify_record(const std::string& number, const std::string& company,
                                     const std::string& note);
    [[nodiscard]] Done mark_deleted();
    [[nodiscard]] Done purge_marked();
    [[nodiscard]] Done clear();

    // Replaces every record with `records`, in order, by writing the
    // complete new file beside the old one, flushing it and renaming it
    // over: a crash at any moment leaves the old content or the new one. The
    // bytes are those that clear followed by one append_blank and three
    // write_field per record would give. Record 1 becomes current.
    [[nodiscard]] Done rewrite(const std::vector<TrackingRecord>& records);

    // Adds `records` after the last record with one whole-store replacement
    // (written beside, flushed, renamed over): all of them land, or none and
    // the file is as it was. The records already there keep their bytes; the
    // new ones are what append_blank and three write_field each would give.
    // The last new record becomes current.
    [[nodiscard]] Done append_records(const std::vector<TrackingRecord>& records);

    // The file that, for each row i from 1, go_to_record i and write_field
    // of "单号", "公司" and "备注" with that row's texts would give, written
    // as one whole-store replacement: every record keeps its record word and
    // the bytes outside those fields, the header keeps its count and next
    // serial, and records beyond the rows stay as they are. Rows beyond the
    // last record are written over the last record, as the clamped
    // positioning would. With no record nothing is written; with no change
    // the file is not touched. The last written record becomes current.
    [[nodiscard]] Done write_in_place(const std::vector<TrackingRecord>& rows);

private:
    // Reads the records into memory once; false when they cannot be read.
    bool load_records();

    std::unique_ptr<OpenStore> open_;
};

// Opens the store at `path` with an object of its own, reads every record
// and closes it again.
Outcome<std::vector<TrackingRecord>> read_store_file(const std::string& path);

// The GBK names of the three fields of the program's stores.
const std::string& number_field();
const std::string& company_field();
const std::string& note_field();

// The 332-byte file of an empty store with the fields 单号, 公司 and 备注.
std::string empty_store_template();

// Writes the template to `path` when no file exists there; never touches an
// existing file. Returns whether a store file exists afterwards.
bool create_store_if_missing(const std::string& path);

} // namespace kesvane
