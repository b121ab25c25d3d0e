// Feeds arbitrary bytes as a CSV file to the import reader. A refused file
// gives no rows and a line inside the file, and a UTF-8 file without a zero
// byte is never refused as no text; a read one gives rows that the export
// writes back into a file reading as the same rows. The rows then go through
// the import plan, with the first row as the one saved record: what it adds
// is cut to the add window's widths, whole characters, and never repeats a
// number and company.
#include "fuzz/exact_copy.h"
#include "text/gbk_text.h"
#include "saved/transfer/number_csv.h"
#include "fuzz/require.h"
#include "fuzz/valid_utf8.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace kesvane;
using fuzzing::require;

bool whole_characters(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        at += is_gbk_lead_byte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    }
    return at == text.size();
}

void check_refusal(const CsvRows& read, std::string_view file) {
    require(read.rows.empty(), "a refused file gave rows");
    const auto lines = static_cast<int>(std::count(file.begin(), file.end(), '\n')) + 1;
    require(read.problem != CsvProblem::TooLarge, "a small file was too large");
    // Every UTF-8 file is text: what GBK cannot hold becomes '?'.
    require(read.problem != CsvProblem::NotText || file.find('\0') != std::string_view::npos ||
                !fuzzing::is_valid_utf8(file),
            "a UTF-8 file refused as no text");
    require(read.line >= 1 && read.line <= lines, "a problem on a line outside the file");
}

void check_rows(const CsvRows& read, std::string_view file) {
    require(read.line == 0, "a line given without a problem");
    const std::size_t breaks = static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n') +
                                                        std::count(file.begin(), file.end(), '\r'));
    require(read.rows.size() <= breaks + 1, "more rows than lines");
    for (const TrackingRecord& row : read.rows) {
        for (const std::string* field : {&row.number, &row.company, &row.note}) {
            require(field->find('\0') == std::string::npos, "a zero byte in a field");
            require(whole_characters(*field), "a field that ends inside a character");
        }
    }
    const CsvRows again = parse_import_csv(export_csv(read.rows));
    require(again.problem == CsvProblem::None, "the export of the rows does not read");
    require(again.rows == read.rows, "the export of the rows reads as other rows");
}

void check_plan(const std::vector<TrackingRecord>& rows) {
    const std::vector<TrackingRecord> saved(rows.begin(), rows.begin() + (rows.empty() ? 0 : 1));
    const ImportPlan plan = plan_import(saved, rows);
    require(plan.skipped >= 0, "a negative count of skipped rows");
    require(plan.added.size() + static_cast<std::size_t>(plan.skipped) == rows.size(),
            "rows neither added nor skipped");
    std::set<std::pair<std::string, std::string>> keys;
    for (const TrackingRecord& record : saved) {
        keys.insert({record.number, record.company});
    }
    for (const TrackingRecord& record : plan.added) {
        const std::string& number = record.number;
        require(!number.empty(), "an empty number added");
        require(number.size() <= 20 && record.company.size() <= 12 && record.note.size() <= 100,
                "a field wider than the add window's");
        require(number.front() != ' ' && number.back() != ' ', "a number with an edge blank");
        require(whole_characters(number), "a number cut inside a character");
        for (std::size_t at = record.note.find('\n'); at != std::string::npos;
             at = record.note.find('\n', at + 1)) {
            require(at > 0 && record.note[at - 1] == '\r', "a note line break without its CR");
        }
        require(keys.insert({number, record.company}).second, "a number and company added twice");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzing::ExactCopy file(std::string_view(reinterpret_cast<const char*>(data), size));
    const CsvRows read = parse_import_csv(file.view());
    if (read.problem != CsvProblem::None) {
        check_refusal(read, file.view());
        return 0;
    }
    check_rows(read, file.view());
    check_plan(read.rows);
    return 0;
}
