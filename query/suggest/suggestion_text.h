// The words the status bar shows for a courier suggestion.
#pragma once

#include "kuaidi100/courier_suggestion.h"

#include <string>

namespace kesvane {

// GBK. "可能是：" and the names, the check list's name for a row and the
// service's own name for an unlisted courier, in the suggestion's order,
// joined by "、"; the hint 单号校验位不符，请核对 for a mistyped number; empty
// for an empty suggestion.
std::string suggestion_status_text(const CourierSuggestion& suggestion);

} // namespace kesvane
