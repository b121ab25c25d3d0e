// Saved numbers as a CSV file (RFC 4180), for backups and spreadsheets.
// Export writes UTF-8 with a byte-order mark; import takes UTF-8 (with or
// without the mark) or GBK. Records stay GBK bytes, as everywhere inside.
#pragma once

#include "saved/store/record_store.h"

#include <string>
#include <string_view>
#include <vector>

namespace kesvane {

// Import refuses files larger than this before reading them.
inline constexpr std::size_t kMaxImportBytes = 16u * 1024 * 1024;

// The whole file: mark, header row 单号,公司,备注, one row per record in
// order, CR LF after every row. Fields holding a comma, a quote, CR or LF,
// or starting or ending with a blank, are quoted.
std::string export_csv(const std::vector<TrackingRecord>& records);

enum class CsvProblem {
    None,
    TooLarge,      // over kMaxImportBytes
    NotText,       // neither UTF-8 nor GBK, or a zero byte
    UnclosedQuote, // a quoted field runs to the end of the file
    BadQuote,      // a quote inside an unquoted field, or text after a closing one
    TooManyFields, // a row with more than three fields
};

struct CsvRows {
    CsvProblem problem = CsvProblem::None;
    int line = 0; // 1-based line of the problem, 0 when none
    // The rows in file order, fields converted to GBK, a header row left out.
    std::vector<TrackingRecord> rows;
};

// Reads a whole file's bytes. Rows may have one to three fields; missing
// ones are empty. Empty lines are ignored.
CsvRows parse_import_csv(std::string_view file);

struct ImportPlan {
    std::vector<TrackingRecord> added; // cut as the add window cuts them
    int skipped = 0;
};

// Which rows become new records after `saved`: a row with an empty number,
// or whose number and company equal a saved record's (or an earlier row's),
// is skipped.
ImportPlan plan_import(const std::vector<TrackingRecord>& saved, std::vector<TrackingRecord> rows);

} // namespace kesvane
