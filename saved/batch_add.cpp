// Many numbers added at once from the batch add window: one store write.
#include "saved/saved_numbers.h"

#include "base/log_categories.h"
#include "saved/store/record_store.h"
#include "saved/store/store_location.h"
#include "text/gbk_text.h"

#include <unordered_set>

namespace kesvane {

// Reads the numbers from the store file in file order. When the file cannot be read, it logs the
// failure and uses the numbers the list rows show now.
std::vector<std::string> SavedNumbers::stored_numbers() const {
    std::vector<std::string> numbers;
    const Outcome<std::vector<TrackingRecord>> records = read_store_file(store_path());
    if (!records) {
        log_store_failure("reading the saved numbers for a batch", records.failure());
        numbers.reserve(static_cast<size_t>(rows_->rowCount()));
        for (int row = 0; row < rows_->rowCount(); ++row) {
            numbers.push_back(rows_->record(row).number);
        }
        return numbers;
    }
    numbers.reserve(records.value().size());
    for (const TrackingRecord& record : records.value()) {
        numbers.push_back(record.number);
    }
    return numbers;
}

// Opens the store and reads what the file holds. It skips each record whose key matches a saved
// number or an earlier record of the same batch, and appends the rest with one append_records
// call. The store is closed on every path before the method returns.
Outcome<BatchAdded> SavedNumbers::add_records(std::vector<TrackingRecord> records) {
    Done opened = store_.open(store_path());
    if (!opened) {
        store_.close();
        return opened.failure();
    }
    // What the file holds now, whoever wrote it last: a number another
    // writer saved since the window read its lines is not added twice.
    Outcome<std::vector<TrackingRecord>> saved = store_.read_all_records();
    if (!saved) {
        store_.close();
        return saved.failure();
    }
    std::unordered_set<std::string> known;
    for (const TrackingRecord& record : saved.value()) {
        known.insert(ascii_upper(trim_blanks(record.number)));
    }
    BatchAdded added;
    std::vector<TrackingRecord> kept;
    kept.reserve(records.size());
    for (TrackingRecord& record : records) {
        // The key is the number after trim_blanks and ascii_upper. insert returns false for a key
        // already present, so when two batch records share a key only the first is kept and the
        // second counts as skipped.
        if (known.insert(ascii_upper(trim_blanks(record.number))).second) {
            kept.push_back(std::move(record));
        } else {
            ++added.skipped;
        }
    }
    Done written = store_.append_records(kept);
    store_.close();
    if (!written) {
        return written.failure();
    }
    // The count is set only after a successful write. A failed write returns its failure without
    // reloading the list.
    added.added = static_cast<int>(kept.size());
    qCInfo(lcStore, "a batch of %d records added with one store write, %d already saved",
           added.added, added.skipped);
    reload();
    if (added.added > 0) {
        // After the reload, the last row is brought into view, but only when something was added.
        show_row(rows_->rowCount() - 1);
    }
    return added;
}

} // namespace kesvane
