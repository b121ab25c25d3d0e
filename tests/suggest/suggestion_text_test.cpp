// The status bar's words for each kind of suggestion.
#include "couriers/catalogue.h"
#include "text/gbk_codec.h"
#include "query/suggest/suggestion_text.h"

#include <gtest/gtest.h>

namespace kesvane {
namespace {

// Finds the row for a UTF-8 name through its GBK form, the form the catalogue lookup takes.
int row(const char* name) {
    return courier_index_by_name(gbk(name));
}

TEST(SuggestionText, EachKindOfSuggestion) {
    struct Case {
        const char* what;
        CourierSuggestion suggestion;
        const char* text;
    };
    // An empty suggestion gives no text. Rows come first, then unlisted names, each in the given
    // order. A mistyped suggestion gets its own warning. Row 99 lies outside the list and is
    // skipped, not shown.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"one row", {{row("EMS")}, {}, false}, "可能是：EMS"},
        {"rows in the given order", {{row("圆通"), row("中通")}, {}, false}, "可能是：圆通、中通"},
        {"unlisted after rows",
         {{row("韵达")}, {gbk("京东物流")}, false},
         "可能是：韵达、京东物流"},
        {"unlisted only", {{}, {gbk("京东物流")}, false}, "可能是：京东物流"},
        {"mistyped", {{}, {}, true}, "单号校验位不符，请核对"},
        {"a row outside the list is left out", {{99, row("顺丰")}, {}, false}, "可能是：顺丰"},
    };
    for (const Case& c : cases) {
        // The expected text is converted to GBK before comparing, the encoding
        // suggestion_status_text returns.
        EXPECT_EQ(suggestion_status_text(c.suggestion), gbk(c.text)) << c.what;
    }
}

} // namespace
} // namespace kesvane
