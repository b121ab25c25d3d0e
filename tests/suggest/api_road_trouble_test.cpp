// Which failures of the original road send the user to the settings.
#include "query/suggest/api_road_trouble.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace kesvane {
namespace {

// The table fixes how classify_api_road_reply sorts a reply from its headers and body, and ties
// points_at_settings to that kind: true for every kind but none.
TEST(ApiRoadTrouble, Table) {
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    const std::string key_refused = "授权码无效，请检查id参数是否正确。";
    const std::string table = "<table id=\"queryResult\"><tr><td>2012-03-18</td>"
                              "<td>已签收</td></tr></table>";
    struct Case {
        const char* what;
        std::string headers;
        std::string body;
        ApiRoadTrouble trouble;
    };
    // The order of checks shows in the rows: empty headers mean no_connection even with a partial
    // body; 500, 404, 302 or no status line mean error_status; the refusal message means
    // key_refused in UTF-8 or GBK and even under 204; the same words after a history table, the
    // no-result message or an empty body mean none.
    const std::vector<Case> cases = {
        {"no reply", "", "", ApiRoadTrouble::no_connection},
        {"no reply, partial body", "", "<table", ApiRoadTrouble::no_connection},
        {"server error", "HTTP/1.1 500 Internal Server Error\r\n\r\n", "oops",
         ApiRoadTrouble::error_status},
        {"not found", "HTTP/1.0 404\r\n\r\n", "", ApiRoadTrouble::error_status},
        {"redirect left over", "HTTP/1.1 302 Found\r\n\r\n", "", ApiRoadTrouble::error_status},
        {"no status line", "garbage\r\n\r\n", "", ApiRoadTrouble::error_status},
        {"key refused, UTF-8", ok, key_refused, ApiRoadTrouble::key_refused},
        {"key refused, GBK", ok, gbk(key_refused), ApiRoadTrouble::key_refused},
        {"key refused, status 204", "HTTP/1.1 204 No Content\r\n\r\n", key_refused,
         ApiRoadTrouble::key_refused},
        {"history", ok, table, ApiRoadTrouble::none},
        {"history mentioning the words", ok, table + key_refused, ApiRoadTrouble::none},
        {"no result", ok, "查询无结果，请检查单号和快递公司是否正确，或隔段时间再查。",
         ApiRoadTrouble::none},
        {"empty body", ok, "", ApiRoadTrouble::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ApiRoadTrouble trouble = classify_api_road_reply(c.headers, c.body);
        EXPECT_EQ(trouble, c.trouble);
        // points_at_settings must hold exactly when the expected kind is not none, so each row
        // also checks the settings hint.
        EXPECT_EQ(points_at_settings(trouble), c.trouble != ApiRoadTrouble::none);
    }
}

} // namespace
} // namespace kesvane
