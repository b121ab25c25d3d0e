// The program's three fields and whole records, read through the engine's
// own operations.
#include "saved/store/record_store.h"

#include "text/gbk_codec.h"

#include <algorithm>
#include <cerrno>

namespace kesvane {

const std::string& number_field() {
    static const std::string name = gbk("单号");
    return name;
}
const std::string& company_field() {
    static const std::string name = gbk("公司");
    return name;
}
const std::string& note_field() {
    static const std::string name = gbk("备注");
    return name;
}

TrackingRecord RecordStore::read_record() {
    return {read_field(number_field()), read_field(company_field()), read_field(note_field())};
}

Outcome<std::vector<TrackingRecord>> RecordStore::read_all_records() {
    if (!is_open()) {
        return Failure{FailureKind::refused, "no store is open", 0};
    }
    if (!load_records()) {
        return Failure{FailureKind::read, "the records could not be read", errno};
    }
    std::vector<TrackingRecord> records;
    const int count = count_records();
    records.reserve(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0 && go_first()) {
        do {
            records.push_back(read_record());
        } while (go_next());
    }
    return records;
}

Outcome<std::vector<TrackingRecord>> read_store_file(const std::string& path) {
    RecordStore store;
    if (Done opened = store.open(path); !opened) {
        return opened.failure();
    }
    return store.read_all_records();
}

} // namespace kesvane
