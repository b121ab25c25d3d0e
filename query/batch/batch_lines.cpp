#include "query/batch/batch_lines.h"

#include "couriers/catalogue.h"
#include "query/suggest/local_rules.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"

#include <unordered_map>

namespace kesvane {

namespace {

constexpr std::string_view kWideComma = "\xA3\xAC";
constexpr std::string_view kWideSpace = "\xA1\xA1";

bool number_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// Cuts `line` at `separator` into at most three fields; the last takes the
// rest, separators and all.
std::vector<std::string> cut_at(std::string_view line, std::string_view separator) {
    std::vector<std::string> fields;
    while (fields.size() < 2) {
        const std::size_t at = line.find(separator);
        if (at == std::string_view::npos) {
            break;
        }
        fields.push_back(trim_blanks(line.substr(0, at)));
        line.remove_prefix(at + separator.size());
    }
    fields.push_back(trim_blanks(line));
    return fields;
}

// A comma of either width, whichever comes first; a full-width comma's
// bytes are never the tail of another character's.
std::size_t find_comma(std::string_view line, std::size_t& width) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',') {
            width = 1;
            return i;
        }
        if (is_gbk_lead_byte(static_cast<unsigned char>(line[i]))) {
            if (line.substr(i, 2) == kWideComma) {
                width = 2;
                return i;
            }
            ++i;
        }
    }
    return std::string_view::npos;
}

std::vector<std::string> cut_at_commas(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t width = 0;
    while (fields.size() < 2) {
        const std::size_t at = find_comma(line, width);
        if (at == std::string_view::npos) {
            break;
        }
        fields.push_back(trim_blanks(line.substr(0, at)));
        line.remove_prefix(at + width);
    }
    fields.push_back(trim_blanks(line));
    return fields;
}

// Blanks are ASCII spaces and full-width spaces.
std::size_t blank_at(std::string_view line, std::size_t i) {
    if (line[i] == ' ') {
        return 1;
    }
    return line.substr(i, 2) == kWideSpace ? 2 : 0;
}

std::vector<std::string> cut_at_blanks(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (fields.size() < 2 && i < line.size()) {
        std::size_t end = i;
        while (end < line.size() && blank_at(line, end) == 0) {
            end += is_gbk_lead_byte(static_cast<unsigned char>(line[end])) ? 2 : 1;
        }
        end = std::min(end, line.size());
        fields.push_back(std::string(line.substr(i, end - i)));
        i = end;
        while (i < line.size() && blank_at(line, i) != 0) {
            i += blank_at(line, i);
        }
    }
    if (i < line.size()) {
        fields.push_back(trim_blanks(line.substr(i)));
    }
    return fields;
}

std::vector<std::string> fields_of(std::string_view line) {
    if (line.find('\t') != std::string_view::npos) {
        return cut_at(line, "\t");
    }
    std::size_t width = 0;
    if (find_comma(line, width) != std::string_view::npos) {
        return cut_at_commas(line);
    }
    return cut_at_blanks(line);
}

// Reads one line that is not empty into `out`.
void read_line(std::string_view text, BatchLine& out) {
    const std::vector<std::string> fields = fields_of(text);
    out.number = fields[0];
    out.problem = batch_number_problem(out.number);
    if (out.problem != BatchProblem::none) {
        return;
    }
    if (fields.size() > 2) {
        out.note = fields[2];
    }
    if (fields.size() > 1 && !fields[1].empty()) {
        out.company = check_list_name(fields[1]);
        out.from = CourierFrom::line;
        if (out.company.empty()) {
            out.problem = BatchProblem::unknown_courier;
            out.named_courier = fields[1];
        }
        return;
    }
    const CourierSuggestion suggestion = suggest_from_rules(out.number);
    if (suggestion.mistyped) {
        out.problem = BatchProblem::mistyped;
    } else if (!suggestion.rows.empty()) {
        out.company = gbk(courier_catalogue()[static_cast<size_t>(suggestion.rows.front())].name);
        out.from = CourierFrom::rules;
    }
}

} // namespace

BatchProblem batch_number_problem(std::string_view number) {
    for (const char c : number) {
        if (!number_character(c)) {
            return BatchProblem::not_a_number;
        }
    }
    if (number.size() < kBatchMinNumber) {
        return BatchProblem::too_short;
    }
    return number.size() > kBatchMaxNumber ? BatchProblem::too_long : BatchProblem::none;
}

std::string check_list_name(std::string_view gbk_name) {
    const std::string wanted = ascii_upper(trim_blanks(gbk_name));
    for (const CourierEntry& entry : courier_catalogue()) {
        const std::string name = gbk(entry.name);
        if (ascii_upper(name) == wanted) {
            return name;
        }
    }
    return {};
}

BatchPaste read_batch_lines(std::string_view gbk_text, const std::vector<std::string>& saved) {
    BatchPaste paste;
    std::unordered_map<std::string, int> seen; // upper-case number, its first line
    for (const std::string& number : saved) {
        seen.emplace(ascii_upper(trim_blanks(number)), 0);
    }
    int line_number = 0;
    while (!gbk_text.empty()) {
        const std::size_t end = gbk_text.find('\n');
        std::string_view text = gbk_text.substr(0, end);
        gbk_text.remove_prefix(end == std::string_view::npos ? gbk_text.size() : end + 1);
        ++line_number;
        const std::string trimmed =
            trim_blanks(text.ends_with('\r') ? text.substr(0, text.size() - 1) : text);
        if (trimmed.empty() || trimmed.find_first_not_of('\t') == std::string::npos) {
            continue;
        }
        if (paste.lines.size() == static_cast<size_t>(kBatchMaxLines)) {
            ++paste.beyond_limit;
            continue;
        }
        BatchLine line;
        line.line = line_number;
        read_line(trimmed, line);
        if (line.problem == BatchProblem::none || line.problem == BatchProblem::unknown_courier ||
            line.problem == BatchProblem::mistyped) {
            const auto [at, first] = seen.emplace(ascii_upper(line.number), line_number);
            if (!first) {
                line.problem =
                    at->second == 0 ? BatchProblem::already_saved : BatchProblem::repeated;
                line.same_as = at->second;
            }
        }
        paste.lines.push_back(std::move(line));
    }
    return paste;
}

std::string batch_problem_text(const BatchLine& line) {
    std::string what;
    switch (line.problem) {
    case BatchProblem::none:
        return {};
    case BatchProblem::not_a_number:
        what = gbk("“") + line.number + gbk("”不是单号，单号只含字母、数字和“-”");
        break;
    case BatchProblem::too_short:
        what = line.number + gbk(" 太短，不像单号");
        break;
    case BatchProblem::too_long:
        what = gbk("单号长于 20 个字符");
        break;
    case BatchProblem::unknown_courier:
        what = line.number + gbk(" 的快递公司“") + line.named_courier + gbk("”不在列表中");
        break;
    case BatchProblem::mistyped:
        what = line.number + gbk(" 校验位不符，请核对");
        break;
    case BatchProblem::already_saved:
        what = line.number + gbk(" 已经保存过了");
        break;
    case BatchProblem::repeated:
        what = line.number + gbk(" 与第 ") + std::to_string(line.same_as) + gbk(" 行重复");
        break;
    }
    return gbk("第 ") + std::to_string(line.line) + gbk(" 行：") + what;
}

} // namespace kesvane
