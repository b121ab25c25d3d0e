// The names come from the catalogue so that the text reads exactly as the
// rows it points at.
#include "query/suggest/suggestion_text.h"

#include "couriers/catalogue.h"
#include "text/gbk_codec.h"

namespace kesvane {

std::string suggestion_status_text(const CourierSuggestion& suggestion) {
    if (suggestion.mistyped) {
        return gbk("单号校验位不符，请核对");
    }
    std::string text;
    const auto add = [&text](const std::string& name) {
        text += text.empty() ? gbk("可能是：") : gbk("、");
        text += name;
    };
    for (const int row : suggestion.rows) {
        if (row >= 0 && row < kCourierCount) {
            add(gbk(courier_catalogue()[static_cast<size_t>(row)].name));
        }
    }
    for (const std::string& name : suggestion.unlisted) {
        add(name);
    }
    return text;
}

} // namespace kesvane
