// The web road's address, loaded from the stand-in: its page names the
// courier and the number as they were typed.
#include "config/config.h"
#include "config/settings.h"
#include "kuaidi100/web_road.h"
#include "net/web_request.h"
#include "text/gbk_codec.h"
#include "tools/standin/standin_sites.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kesvane {
namespace {

using namespace std::chrono_literals;

TEST(WebPage, StandinNamesCourierAndNumber) {
    StandinSites sites;
    ASSERT_TRUE(sites.start());
    sites.export_environment();
    reload_config();
    const std::string page = body_of(web_request(
        web_query_address(read_settings().text.kuaidi100_web_url, 6, gbk("单号 A&1<b>"))));
    EXPECT_NE(page.find("<span id=\"com\">shunfeng</span>"), std::string::npos) << page;
    EXPECT_NE(page.find("<span id=\"nu\">单号 A&amp;1&lt;b&gt;</span>"), std::string::npos);
    const auto request = sites.wait_for_request("/chaxun", 2s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, "/chaxun?com=shunfeng&nu=%E5%8D%95%E5%8F%B7%20A%261%3Cb%3E");
    sites.stop();
}

} // namespace
} // namespace kesvane
