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
    std::string trimmed = trim_blanks(number);
    if (trimmed.size() <= kNumberWidth) {
        return trimmed;
    }
    std::size_t kept = 0;
    while (kept < trimmed.size()) {
        const std::size_t step =
            is_gbk_lead_byte(static_cast<unsigned char>(trimmed[kept])) ? 2 : 1;
        if (kept + step > kNumberWidth) {
            break;
        }
        kept += step;
    }
    return trim_blanks(std::string_view(trimmed).substr(0, kept));
}

// Notes keep CR LF line breaks, as the note box saves them.
std::string note_as_added(std::string_view note) {
    if (note.find('\n') == std::string_view::npos) {
        return std::string(note.substr(0, kNoteWidth));
    }
    std::string out;
    out.reserve(note.size() + 8);
    for (std::size_t i = 0; i < note.size() && out.size() < kNoteWidth; ++i) {
        if (note[i] == '\n' && (i == 0 || note[i - 1] != '\r')) {
            out.push_back('\r');
        }
        out.push_back(note[i]);
    }
    out.resize(std::min(out.size(), kNoteWidth));
    return out;
}

// A saved number and its company, looked up without copying either.
struct NumberAndCompany {
    std::string_view number;
    std::string_view company;
    bool operator==(const NumberAndCompany&) const = default;
};

struct HashNumberAndCompany {
    std::size_t operator()(const NumberAndCompany& key) const {
        const std::hash<std::string_view> hash;
        return hash(key.number) * 31 + hash(key.company);
    }
};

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
    ImportPlan plan;
    // Reserved up front, so that the keys' views into it stay valid.
    plan.added.reserve(rows.size());
    std::unordered_set<NumberAndCompany, HashNumberAndCompany> known;
    known.reserve(saved.size() + rows.size());
    for (const TrackingRecord& record : saved) {
        known.insert({record.number, record.company});
    }
    for (const TrackingRecord& row : rows) {
        TrackingRecord record{number_as_added(row.number),
                              row.company.substr(0, std::min(row.company.size(), kCompanyWidth)),
                              note_as_added(row.note)};
        if (record.number.empty() || known.count({record.number, record.company}) != 0) {
            ++plan.skipped;
            continue;
        }
        plan.added.push_back(std::move(record));
        known.insert({plan.added.back().number, plan.added.back().company});
    }
    return plan;
}

} // namespace kesvane
