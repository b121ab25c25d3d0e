// The web road's address: the configured site, the row's code, and the
// number as UTF-8 with everything but unreserved bytes escaped.
#include "config.h"
#include "gbk_codec.h"
#include "query_road.h"
#include "web_road.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kesvane {
namespace {

class WebRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KESVANE_KUAIDI100_SITE_URL", "http://127.0.0.1:8", 1);
        reload_config();
    }
    void TearDown() override {
        ::unsetenv("KESVANE_KUAIDI100_SITE_URL");
        reload_config();
    }
};

TEST_F(WebRoad, Addresses) {
    struct Case {
        int row;
        std::string gbk_number;
        std::string address;
    };
    const std::vector<Case> cases = {
        {0, "1234567890", "http://127.0.0.1:8/chaxun?com=zhongtong&nu=1234567890"},
        {6, gbk("单号12"), "http://127.0.0.1:8/chaxun?com=shunfeng&nu=%E5%8D%95%E5%8F%B712"},
        {17, "A&b=1#x %y+z/?",
         "http://127.0.0.1:8/chaxun?com=tnt&nu=A%26b%3D1%23x%20%25y%2Bz%2F%3F"},
        {22, "-._~", "http://127.0.0.1:8/chaxun?com=youzhengguonei&nu=-._~"},
        // A lone lead byte is no GBK character: U+FFFD.
        {7, "E\x81", "http://127.0.0.1:8/chaxun?com=ems&nu=E%EF%BF%BD"},
        {24, "1", ""},
        {-1, "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(web_query_address(c.row, c.gbk_number), c.address);
    }
}

TEST(QueryRoad, Values) {
    EXPECT_EQ(query_road_from_text("classic"), QueryRoad::classic);
    EXPECT_EQ(query_road_from_text(" WEB "), QueryRoad::web);
    EXPECT_EQ(query_road_from_text("Account"), QueryRoad::account);
    EXPECT_EQ(query_road_from_text(""), QueryRoad::not_chosen);
    EXPECT_EQ(query_road_from_text("api"), QueryRoad::not_chosen);

    ::setenv("KESVANE_QUERY_ROAD", "web", 1);
    reload_config();
    EXPECT_EQ(configured_query_road(), QueryRoad::web);
    ::unsetenv("KESVANE_QUERY_ROAD");
    reload_config();
}

} // namespace
} // namespace kesvane
