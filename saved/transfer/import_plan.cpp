#include "number_csv.h"

#include "gbk_codec.h"
#include "gbk_text.h"

#include <algorithm>

#include <unordered_set>
#include <utility>

namespace kesvane {

namespace {

// The widths of the store the program creates; a store with other widths
// cuts again when it is written.
constexpr std::size_t kNumberWidth = 20;
constexpr std::size_t kCompanyWidth = 12;
constexpr std::size_t kNoteWidth = 100;

// The add window's number box holds at most 20 bytes of whole characters.
std::string number_as_added(std::string_view number) {
    const std::string trimmed = trim_blanks(number);
    std::size_t kept = 0;
    while (kept < trimmed.size()) {
        const std::size_t step =
            is_gbk_lead_byte(static_cast<unsigned char>(trimmed[kept])) ? 2 : 1;
        if (kept + step > kNumberWidth) {
            break;
        }
        kept += step;
    }
    return trim_blanks(std::string_view(trimmed).substr(0, std::min(kept, trimmed.size())));
}

// Notes keep CR LF line breaks, as the note box saves them.
std::string note_as_added(std::string_view note) {
    std::string out;
    out.reserve(note.size());
    for (std::size_t i = 0; i < note.size(); ++i) {
        if (note[i] == '\n' && (i == 0 || note[i - 1] != '\r')) {
            out.push_back('\r');
        }
        out.push_back(note[i]);
    }
    out.resize(std::min(out.size(), kNoteWidth));
    return out;
}

} // namespace

std::vector<TrackingRecord> read_all_records() {
    std::vector<TrackingRecord> records;
    const int count = count_records();
    records.reserve(static_cast<std::size_t>(std::max(count, 0)));
    static const std::string number = gbk("单号");
    static const std::string company = gbk("公司");
    static const std::string note = gbk("备注");
    if (count > 0 && go_first()) {
        do {
            records.push_back({read_field(number), read_field(company), read_field(note)});
        } while (go_next());
    }
    return records;
}

ImportPlan plan_import(const std::vector<TrackingRecord>& saved,
                       const std::vector<TrackingRecord>& rows) {
    // Fields never hold a zero byte, so it can join the two into one key.
    const auto key = [](const TrackingRecord& record) {
        return record.number + '\0' + record.company;
    };
    std::unordered_set<std::string> known;
    known.reserve(saved.size() + rows.size());
    for (const TrackingRecord& record : saved) {
        known.insert(key(record));
    }
    ImportPlan plan;
    for (const TrackingRecord& row : rows) {
        TrackingRecord record{number_as_added(row.number),
                              row.company.substr(0, std::min(row.company.size(), kCompanyWidth)),
                              note_as_added(row.note)};
        if (record.number.empty() || !known.insert(key(record)).second) {
            ++plan.skipped;
            continue;
        }
        plan.added.push_back(std::move(record));
    }
    return plan;
}

} // namespace kesvane
