// The China Post form and page, the report page's write, and the reading of
// the version file.
#include "config/config.h"
#include "couriers/report_page.h"
#include "query/core/china_post_page.h"
#include "tests/support/scoped_env.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace kesvane {
namespace {

// Fixed site addresses, so every address built from config() in these tests is known; ScopedEnv
// puts the old values back afterwards.
class QueryPagesTest : public ::testing::Test {
protected:
    testing::ScopedEnv env{{{"KESVANE_PUBLISHER_SITE_URL", "http://publisher.test"},
                            {"KESVANE_CHINA_POST_SITE_URL", "http://post.test"},
                            {"KESVANE_EMS_SITE_URL", "http://ems.test"}}};
};

// Each address is the configured site followed by a fixed path.
TEST_F(QueryPagesTest, AddressesAndFormBody) {
    EXPECT_EQ(china_post_query_address(config()), "http://post.test/queryMail.do");
    EXPECT_EQ(china_post_captcha_address(config()), "http://post.test/image");
    EXPECT_EQ(ems_captcha_address(config()), "http://ems.test/servlet/ImageCaptchaServlet");
    // The number and captcha go into the body without escaping.
    EXPECT_EQ(china_post_form_body("EA1", "K7Q2"),
              "action=getBatchMailTrace&isin=1&mailCode=EA1&code=K7Q2");
    // Typed as it is: an "&" in the number makes a field of its own.
    EXPECT_EQ(china_post_form_body("A&b=1", ""),
              "action=getBatchMailTrace&isin=1&mailCode=A&b=1&code=");
}

// Header and footer are compared byte for byte; the footer's link comes from the publisher address
// set in the fixture.
TEST_F(QueryPagesTest, ReportPageIsHeaderPieceFooter) {
    const std::string header =
        "<html>\r\n<head>\r\n<title>Dorvanu-Kesvane</title>\r\n<meta http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=gb2312\">\r\n</head>\r\n\r\n<body bgcolor=\"#FFFFFF\" "
        "text=\"#000000\">\r\n<style type=\"text/css\">\r\n<!--\r\nbody,td,th {\r\n\tfont-size: "
        "12px;\r\n}\r\nbody {\r\n\tbackground-color: #FFFFFF;\r\n}\r\n</style>";
    const std::string footer =
        "\r\n<a href=\"http://publisher.test/\" target=\"_blank\"><font color=\"#0066FF\" "
        "size=\"2\">\xB2\xE9\xD1\xAF\xBD\xE1\xB9\xFB\xD3\xC9\xA1\xB6Kesvane\xA1\xB7\xC9\xFA\xB3"
        "\xC9\xA3\xA1\xB8\xD0\xD0\xBB\xCA\xB9\xD3\xC3\xA3\xA1</font>\r\n</body>\r\n</html>";
    // An empty piece leaves header and footer joined directly.
    EXPECT_EQ(china_post_report_page(config(), ""), header + footer);
    EXPECT_EQ(china_post_report_page(config(), gbk("<b>邮件</b>")),
              header + gbk("<b>邮件</b>") + footer);
}

// TEMP chooses the folder that temp.htm is written to; the process id in the folder name keeps
// concurrent runs apart.
TEST(ReportPageTest, WriteReplacesThePageOrKeepsItsCause) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kesvane-report-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    testing::ScopedEnv env;

    env.set("TEMP", folder.string());
    ASSERT_TRUE(write_report_page("<html>page</html>"));
    // Read in binary so the bytes are compared exactly, with no newline translation.
    std::ifstream file(folder / "temp.htm", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "<html>page</html>");

    // A folder that is not there: the cause names the file and errno.
    const std::string missing = (folder / "missing").string();
    env.set("TEMP", missing);
    // The failure says it happened on open, carries errno and names the path it tried.
    const Done written = write_report_page("<html>other</html>");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().kind, FailureKind::open);
    EXPECT_EQ(written.failure().code, ENOENT);
    EXPECT_NE(written.failure().detail.find(missing), std::string::npos)
        << written.failure().detail;

    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace kesvane
