#include "saved/transfer/number_csv.h"

#include "text/gbk_codec.h"

#include <csv.h>

namespace kesvane {

namespace {

bool needs_quotes(std::string_view field) {
    if (field.empty()) {
        return false;
    }
    // Readers differ on blanks at the edge of an unquoted field; quoted, they
    // survive everywhere.
    const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    return field.find_first_of(",\"\r\n") != std::string_view::npos || is_blank(field.front()) ||
           is_blank(field.back());
}

// GBK bytes never hold a comma, quote, CR or LF inside a two-byte character
// (second bytes are 0x40 and above), so the row can be built on the GBK
// bytes and converted to UTF-8 once at the end.
void append_field(std::string& out, std::string_view field) {
    if (!needs_quotes(field)) {
        out.append(field);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + field.size() * 2 + 2);
    const std::size_t written =
        csv_write(out.data() + at, out.size() - at, field.data(), field.size());
    out.resize(at + written);
}

void append_row(std::string& out, std::string_view number, std::string_view company,
                std::string_view note) {
    append_field(out, number);
    out.push_back(',');
    append_field(out, company);
    out.push_back(',');
    append_field(out, note);
    out.append("\r\n");
}

} // namespace

std::string export_csv(const std::vector<TrackingRecord>& records) {
    std::string gbk_text;
    std::size_t size = 32;
    for (const TrackingRecord& record : records) {
        size += record.number.size() + record.company.size() + record.note.size() + 8;
    }
    gbk_text.reserve(size);
    append_row(gbk_text, gbk("单号"), gbk("公司"), gbk("备注"));
    for (const TrackingRecord& record : records) {
        append_row(gbk_text, record.number, record.company, record.note);
    }
    return "\xEF\xBB\xBF" + gbk_to_utf8(gbk_text);
}

} // namespace kesvane
