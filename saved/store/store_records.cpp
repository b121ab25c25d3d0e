// The program's three fields and whole records, read through the engine's
// own operations.
#include "saved/store/record_store.h"

#include "text/gbk_codec.h"

#include <algorithm>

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

TrackingRecord read_record() {
    return {read_field(number_field()), read_field(company_field()), read_field(note_field())};
}

std::vector<TrackingRecord> read_all_records() {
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

} // namespace kesvane
