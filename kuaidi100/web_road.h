// The web road: a query shown as kuaidi100's own result page for the
// courier and number, loaded straight into the result pane.
#pragma once

#include <string>
#include <string_view>

namespace kesvane {

// `site_url` (kuaidi100_site_url) + "/chaxun?com=<code>&nu=<number>" for catalogue row
// `row` (its kuaidi100_code) and `gbk_number` as the program holds it. The
// number goes as UTF-8 with every byte but ASCII letters, digits and "-._~"
// percent-encoded, so "&", "#", "%" and blanks stay part of the number and
// the address needs no further escaping; bytes that are no GBK character
// go as U+FFFD. Empty for a row outside the catalogue.
std::string web_query_address(std::string_view site_url, int row, std::string_view gbk_number);

// Every byte but ASCII letters, digits and "-._~" as %XX (capital hex).
std::string percent_encoded(std::string_view bytes);

} // namespace kesvane
