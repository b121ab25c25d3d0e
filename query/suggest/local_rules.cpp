// The shapes are matched byte by byte and every byte must be an ASCII letter
// or digit; a GBK character's first byte is neither, so no Chinese text can
// pass for one.
#include "query/suggest/local_rules.h"

#include "couriers/catalogue.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"

#include <string>

namespace kesvane {

namespace {

constexpr int kS10Length = 13;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_capital(char c) {
    return c >= 'A' && c <= 'Z';
}

bool all_digits(std::string_view text) {
    for (const char c : text) {
        if (!is_digit(c)) {
            return false;
        }
    }
    return true;
}

bool is_s10_shape(std::string_view number) {
    return number.size() == kS10Length && is_capital(number[0]) && is_capital(number[1]) &&
           all_digits(number.substr(2, 9)) && is_capital(number[11]) && is_capital(number[12]);
}

// The row an S10 number of China Post's goes to, by its first letter (the
// kind of item); -1 for kinds the list has no certain row for.
int row_of_chinese_s10(char service_letter) {
    switch (service_letter) {
    case 'E':
        return kEmsIndex;
    case 'R':
    case 'C':
    case 'L':
    case 'U':
    case 'V':
        return kChinaPostIndex;
    default:
        return -1;
    }
}

bool is_sf_number(std::string_view number) {
    if (!number.starts_with("SF")) {
        return false;
    }
    const std::string_view digits = number.substr(2);
    return (digits.size() == 12 || digits.size() == 13) && all_digits(digits);
}

} // namespace

std::optional<int> s10_check_digit(std::string_view serial) {
    static constexpr int weights[] = {8, 6, 4, 2, 3, 5, 9, 7};
    if (serial.size() != 8 || !all_digits(serial)) {
        return std::nullopt;
    }
    int sum = 0;
    for (std::size_t i = 0; i < serial.size(); ++i) {
        sum += weights[i] * (serial[i] - '0');
    }
    const int check = 11 - sum % 11;
    if (check == 10) {
        return 0;
    }
    if (check == 11) {
        return 5;
    }
    return check;
}

CourierSuggestion suggest_from_rules(std::string_view gbk_number) {
    CourierSuggestion suggestion;
    const std::string number = ascii_upper(trim_blanks(gbk_number));
    if (is_s10_shape(number)) {
        const std::string_view view(number);
        if (s10_check_digit(view.substr(2, 8)) != number[10] - '0') {
            suggestion.mistyped = true;
            return suggestion;
        }
        const int row = view.substr(11) == "CN" ? row_of_chinese_s10(number[0]) : -1;
        if (row >= 0) {
            suggestion.rows.push_back(row);
        }
        return suggestion;
    }
    if (is_sf_number(number)) {
        suggestion.rows.push_back(courier_index_by_name(gbk("顺丰")));
    }
    return suggestion;
}

} // namespace kesvane
