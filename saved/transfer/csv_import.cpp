#include "number_csv.h"

#include "gbk_codec.h"

#include <csv.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace kesvane {

namespace {

int line_at(std::string_view text, std::size_t position) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + position, '\n'));
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Decodes `bytes` strictly: the first byte that is no character of
// `charset` stops it. On success the text; otherwise where it stopped.
struct Decoded {
    std::u16string text;
    std::optional<std::size_t> bad_at;
};

Decoded decode_strictly(const char* charset, std::string_view bytes) {
    Decoded result;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset, &status));
    if (U_FAILURE(status)) {
        result.bad_at = 0;
        return result;
    }
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    result.text.resize(bytes.size());
    const char* source = bytes.data();
    UChar* target = reinterpret_cast<UChar*>(result.text.data());
    ucnv_toUnicode(converter.get(), &target, target + result.text.size(), &source,
                   bytes.data() + bytes.size(), nullptr, true, &status);
    if (U_FAILURE(status)) {
        char invalid[32];
        int8_t invalid_length = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter.get(), invalid, &invalid_length, &ignored);
        const std::size_t consumed = static_cast<std::size_t>(source - bytes.data());
        result.bad_at = consumed - std::min<std::size_t>(consumed, invalid_length);
        result.text.clear();
        return result;
    }
    result.text.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(result.text.data())));
    return result;
}

// The file as GBK bytes, or where it is no text.
struct LocalText {
    std::string gbk;
    std::optional<std::size_t> bad_at;
};

LocalText to_local_text(std::string_view file) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    const bool marked = file.substr(0, kMark.size()) == kMark;
    const std::string_view body = marked ? file.substr(kMark.size()) : file;
    LocalText result;
    if (const std::size_t zero = body.find('\0'); zero != std::string_view::npos) {
        result.bad_at = zero + (file.size() - body.size());
        return result;
    }
    Decoded utf8 = decode_strictly("UTF-8", body);
    if (!utf8.bad_at) {
        result.gbk = utf16_to_gbk(utf8.text);
        return result;
    }
    if (marked) {
        result.bad_at = *utf8.bad_at + kMark.size();
        return result;
    }
    const Decoded gbk_check = decode_strictly("windows-936", body);
    if (gbk_check.bad_at) {
        result.bad_at = gbk_check.bad_at;
        return result;
    }
    result.gbk = std::string(body);
    return result;
}

// What the parser's callbacks build up.
struct RowCollector {
    CsvRows out;
    std::vector<std::string> fields;
    int row_line = 0;
    bool row_open = false;
    bool too_many = false;
};

void on_field(void* data, std::size_t length, void* context) {
    auto* collector = static_cast<RowCollector*>(context);
    if (collector->fields.size() == 3) {
        collector->too_many = true;
        return;
    }
    collector->fields.emplace_back(static_cast<const char*>(data), length);
}

void on_row_end(int, void* context) {
    auto* collector = static_cast<RowCollector*>(context);
    collector->row_open = false;
    if (collector->too_many) {
        return;
    }
    collector->fields.resize(3);
    collector->out.rows.push_back(TrackingRecord{std::move(collector->fields[0]),
                                                 std::move(collector->fields[1]),
                                                 std::move(collector->fields[2])});
    collector->fields.clear();
}

int no_blanks(unsigned char) {
    return 0;
}

CsvRows failed(CsvProblem problem, int line) {
    CsvRows rows;
    rows.problem = problem;
    rows.line = line;
    return rows;
}

} // namespace

CsvRows parse_import_csv(std::string_view file) {
    if (file.size() > kMaxImportBytes) {
        return failed(CsvProblem::TooLarge, 0);
    }
    const LocalText text = to_local_text(file);
    if (text.bad_at) {
        return failed(CsvProblem::NotText, line_at(file, *text.bad_at));
    }

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        return failed(CsvProblem::NotText, 0);
    }
    // A blank inside a field is part of it (RFC 4180); libcsv trims them by
    // default.
    csv_set_space_func(&parser, no_blanks);
    const std::unique_ptr<csv_parser, void (*)(csv_parser*)> owner(&parser, csv_free);

    RowCollector collector;
    const std::string_view all = text.gbk;
    int line = 0;
    // Fed a line at a time, so that a problem can be given its line.
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        end = end == std::string_view::npos ? all.size() : end + 1;
        const std::string_view piece = all.substr(start, end - start);
        ++line;
        if (!collector.row_open && piece.find_first_not_of("\r\n") != std::string_view::npos) {
            collector.row_open = true;
            collector.row_line = line;
        }
        const int row_line = collector.row_line;
        if (csv_parse(&parser, piece.data(), piece.size(), on_field, on_row_end, &collector) !=
            piece.size()) {
            return failed(CsvProblem::BadQuote, line);
        }
        if (collector.too_many) {
            return failed(CsvProblem::TooManyFields, row_line);
        }
        start = end;
    }
    if (csv_fini(&parser, on_field, on_row_end, &collector) != 0) {
        return failed(CsvProblem::UnclosedQuote, collector.row_line);
    }
    if (collector.too_many) {
        return failed(CsvProblem::TooManyFields, collector.row_line);
    }

    std::vector<TrackingRecord>& rows = collector.out.rows;
    if (!rows.empty() && rows.front() == TrackingRecord{gbk("单号"), gbk("公司"), gbk("备注")}) {
        rows.erase(rows.begin());
    }
    return std::move(collector.out);
}

} // namespace kesvane
