#include "saved/transfer/number_csv.h"

#include "text/gbk_codec.h"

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
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(charset, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // The first byte that is no character stops the conversion.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    return converter;
}

// Where `converter` stopped in `bytes`, having read up to `source`.
std::size_t stop_position(UConverter* converter, std::string_view bytes, const char* source) {
    char invalid[32];
    int8_t invalid_length = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter, invalid, &invalid_length, &ignored);
    const auto consumed = static_cast<std::size_t>(source - bytes.data());
    return consumed - std::min<std::size_t>(consumed, static_cast<std::size_t>(invalid_length));
}

// The file as GBK bytes, or where it is no text.
struct LocalText {
    std::string gbk;
    std::optional<std::size_t> bad_at;
};

// UTF-8 straight to GBK in one pass (ICU converts between the two without
// a detour through UTF-16); what GBK cannot hold becomes '?'.
LocalText utf8_as_gbk(std::string_view utf8) {
    LocalText result;
    const Converter from = open_converter("UTF-8");
    const Converter to = open_converter("windows-936");
    if (!from || !to) {
        result.bad_at = 0;
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(to.get(), "?", 1, &status);
    // No character takes more bytes in GBK than in UTF-8.
    result.gbk.resize(utf8.size());
    char* target = result.gbk.data();
    const char* source = utf8.data();
    ucnv_convertEx(to.get(), from.get(), &target, target + result.gbk.size(), &source,
                   utf8.data() + utf8.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                   &status);
    if (U_FAILURE(status)) {
        result.bad_at = stop_position(from.get(), utf8, source);
        result.gbk.clear();
        return result;
    }
    result.gbk.resize(static_cast<std::size_t>(target - result.gbk.data()));
    return result;
}

std::optional<std::size_t> first_bad_gbk(std::string_view bytes) {
    const Converter converter = open_converter("windows-936");
    if (!converter) {
        return 0;
    }
    std::u16string buffer(64 * 1024, u'\0');
    const char* source = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    UErrorCode status = U_BUFFER_OVERFLOW_ERROR;
    while (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        UChar* target = reinterpret_cast<UChar*>(buffer.data());
        ucnv_toUnicode(converter.get(), &target, target + buffer.size(), &source, end, nullptr,
                       true, &status);
    }
    if (U_FAILURE(status)) {
        return stop_position(converter.get(), bytes, source);
    }
    return std::nullopt;
}

LocalText to_local_text(std::string_view file) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    const bool marked = file.substr(0, kMark.size()) == kMark;
    const std::string_view body = marked ? file.substr(kMark.size()) : file;
    const std::size_t body_at = file.size() - body.size();
    LocalText result;
    if (const std::size_t zero = body.find('\0'); zero != std::string_view::npos) {
        result.bad_at = body_at + zero;
        return result;
    }
    result = utf8_as_gbk(body);
    if (!result.bad_at) {
        return result;
    }
    if (marked) {
        *result.bad_at += body_at;
        return result;
    }
    // Not UTF-8: GBK bytes are taken as they are, once they are known to be GBK.
    result.bad_at = first_bad_gbk(body);
    if (!result.bad_at) {
        result.gbk = std::string(body);
    }
    return result;
}

// What the parser's callbacks build up.
struct RowCollector {
    CsvRows out;
    std::vector<std::string> fields;
    int row_line = 0;
    bool row_open = false;
    bool too_many = false;

    void add_field(std::string_view field) {
        if (fields.size() == 3) {
            too_many = true;
            return;
        }
        fields.emplace_back(field);
    }

    void end_row() {
        row_open = false;
        if (too_many) {
            return;
        }
        fields.resize(3);
        out.rows.push_back(
            TrackingRecord{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])});
        fields.clear();
    }
};

void on_field(void* data, std::size_t length, void* context) {
    static_cast<RowCollector*>(context)->add_field(
        std::string_view(static_cast<const char*>(data), length));
}

void on_row_end(int, void* context) {
    static_cast<RowCollector*>(context)->end_row();
}

int no_blanks(unsigned char) {
    return 0;
}

std::string_view without_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// A line without a quote or a carriage return inside it that starts a row
// holds the whole row: its fields are the text between commas, which is
// what the parser gives too, only without going through it a byte at a time.
bool is_plain_line(std::string_view line) {
    return without_line_end(line).find_first_of("\"\r") == std::string_view::npos;
}

void split_plain_line(RowCollector& collector, std::string_view line) {
    line = without_line_end(line);
    for (;;) {
        const std::size_t comma = line.find(',');
        collector.add_field(line.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        line.remove_prefix(comma + 1);
    }
    collector.end_row();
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
    collector.out.rows.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) +
                               1);
    int line = 0;
    // A line at a time, so that a problem can be given its line.
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        end = end == std::string_view::npos ? all.size() : end + 1;
        const std::string_view piece = all.substr(start, end - start);
        start = end;
        ++line;
        if (!collector.row_open) {
            if (piece.find_first_not_of("\r\n") == std::string_view::npos) {
                continue;
            }
            collector.row_line = line;
            if (is_plain_line(piece)) {
                split_plain_line(collector, piece);
                if (collector.too_many) {
                    return failed(CsvProblem::TooManyFields, line);
                }
                continue;
            }
            collector.row_open = true;
        }
        const int row_line = collector.row_line;
        if (csv_parse(&parser, piece.data(), piece.size(), on_field, on_row_end, &collector) !=
            piece.size()) {
            return failed(CsvProblem::BadQuote, line);
        }
        if (collector.too_many) {
            return failed(CsvProblem::TooManyFields, row_line);
        }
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
