#include "saved/transfer/number_csv.h"

#include "text/gbk_codec.h"
#include "text/gbk_text.h"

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
void cut_number_as_added(std::string& number) {
    // Most numbers have no blank at either end and fit: nothing to copy.
    const auto is_edge_blank = [](const std::string& text) {
        const auto starts = [&](std::string_view blank) { return text.starts_with(blank); };
        const auto ends = [&](std::string_view blank) { return text.ends_with(blank); };
        return starts(" ") || ends(" ") || starts("\xA1\xA1") || ends("\xA1\xA1");
    };
    if (number.size() <= kNumberWidth && !is_edge_blank(number)) {
        return;
    }
    number = trim_blanks(number);
    std::size_t kept = 0;
    while (kept < number.size()) {
        const std::size_t step = is_gbk_lead_byte(static_cast<unsigned char>(number[kept])) ? 2 : 1;
        if (kept + step > kNumberWidth) {
            break;
        }
        kept += step;
    }
    if (kept < number.size()) {
        number = trim_blanks(std::string_view(number).substr(0, kept));
    }
}

// Notes keep CR LF line breaks, as the note box saves them.
void cut_note_as_added(std::string& note) {
    if (note.find('\n') != std::string::npos) {
        std::string out;
        out.reserve(note.size() + 8);
        for (std::size_t i = 0; i < note.size() && out.size() < kNoteWidth; ++i) {
            if (note[i] == '\n' && (i == 0 || note[i - 1] != '\r')) {
                out.push_back('\r');
            }
            out.push_back(note[i]);
        }
        note = std::move(out);
    }
    note.resize(std::min(note.size(), kNoteWidth));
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

ImportPlan plan_import(const std::vector<TrackingRecord>& saved, std::vector<TrackingRecord> rows) {
    std::unordered_set<NumberAndCompany, HashNumberAndCompany> known;
    known.reserve(saved.size() + rows.size());
    for (const TrackingRecord& record : saved) {
        known.insert({record.number, record.company});
    }
    // The rows kept are moved down over the skipped ones, in place. A key
    // looks into its row where the row stays for good: short texts live
    // inside the string itself, so a row's old place would not do.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TrackingRecord& record = rows[i];
        cut_number_as_added(record.number);
        if (record.number.empty()) {
            continue;
        }
        record.company.resize(std::min(record.company.size(), kCompanyWidth));
        cut_note_as_added(record.note);
        if (kept != i) {
            rows[kept] = std::move(record);
        }
        if (known.insert({rows[kept].number, rows[kept].company}).second) {
            ++kept;
        }
    }
    ImportPlan plan;
    plan.skipped = static_cast<int>(rows.size() - kept);
    rows.resize(kept);
    plan.added = std::move(rows);
    return plan;
}

} // namespace kesvane
