// The web road's address: the configured site, the row's code, and the
// number as UTF-8 with everything but unreserved bytes escaped.
#include "config/config.h"
#include "config/settings.h"
#include "kuaidi100/web_road.h"
#include "tests/support/scoped_env.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kesvane {
namespace {

class WebRoad : public ::testing::Test {
protected:
    testing::ScopedEnv env{{{"KESVANE_KUAIDI100_WEB_URL", "http://127.0.0.1:8"}}};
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
        EXPECT_EQ(web_query_address(read_settings().text.kuaidi100_web_url, c.row, c.gbk_number),
                  c.address);
    }
}

TEST(QueryRoad, Values) {
    EXPECT_EQ(query_road_from_text("classic"), QueryRoad::classic);
    EXPECT_EQ(query_road_from_text(" WEB "), QueryRoad::web);
    EXPECT_EQ(query_road_from_text("Account"), QueryRoad::account);
    EXPECT_EQ(query_road_from_text(""), QueryRoad::not_chosen);
    EXPECT_EQ(query_road_from_text("api"), QueryRoad::not_chosen);

    testing::ScopedEnv env;
    env.set("KESVANE_QUERY_ROAD", "web");
    EXPECT_EQ(read_settings().chosen_road, QueryRoad::web);
}

// A choice, once made, stands; without one, the two account values choose
// the account road as they did before there was a choice.
TEST(QueryRoad, InForce) {
    struct Case {
        const char* road;
        const char* customer;
        const char* key;
        QueryRoad in_force;
    };
    for (const Case& c :
         {Case{nullptr, nullptr, nullptr, QueryRoad::classic},
          Case{nullptr, "C1", nullptr, QueryRoad::classic},
          Case{nullptr, "C1", "K1", QueryRoad::account},
          Case{"nonsense", "C1", "K1", QueryRoad::account},
          Case{"classic", "C1", "K1", QueryRoad::classic}, Case{"web", "C1", "K1", QueryRoad::web},
          Case{"account", nullptr, nullptr, QueryRoad::account}}) {
        SCOPED_TRACE(std::string(c.road ? c.road : "(unset)") + " " + (c.customer ? "C" : "-") +
                     (c.key ? "K" : "-"));
        testing::ScopedEnv env({{"KESVANE_QUERY_ROAD", testing::value_or_unset(c.road)},
                                {"KESVANE_KUAIDI100_CUSTOMER", testing::value_or_unset(c.customer)},
                                {"KESVANE_KUAIDI100_QUERY_KEY", testing::value_or_unset(c.key)}});
        EXPECT_EQ(read_settings().road(), c.in_force);
    }
}

} // namespace
} // namespace kesvane
