// Couriers told from the shape of a tracking number alone, without asking
// anyone: only shapes that belong to one courier for certain. Pure digit
// numbers are shared by many couriers and suggest nothing.
#pragma once

#include "kuaidi100/courier_suggestion.h"

#include <optional>
#include <string_view>

namespace kesvane {

// The rules, applied to the number as typed (GBK; blanks at both ends are
// ignored, letters in either case):
// - UPU S10 numbers, two letters, eight digits, a check digit and the
//   country "CN": a service letter E gives EMS, R, C, L, U and V give
//   中国邮政, other letters nothing. An S10 number of any country whose check
//   digit does not fit is `mistyped` and suggests nothing.
// - "SF" and 12 or 13 digits gives 顺丰.
// Unlisted names are never filled in.
CourierSuggestion suggest_from_rules(std::string_view gbk_number);

// The S10 check digit of eight digits: weights 8 6 4 2 3 5 9 7, then
// 11 - (sum mod 11), with 10 read as 0 and 11 as 5. Empty unless `serial`
// is exactly eight ASCII digits.
std::optional<int> s10_check_digit(std::string_view serial);

} // namespace kesvane
