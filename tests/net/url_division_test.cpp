// Dividing request addresses into host, port and path.

#include <gtest/gtest.h>

#include "net/request_text.h"
#include "net/web_request.h"

namespace kesvane {
namespace {

struct DivisionCase {
    std::string url;
    std::string host;
    int port;
    std::string path;
};

class UrlDivision : public ::testing::TestWithParam<DivisionCase> {};

TEST_P(UrlDivision, GivesHostPortAndPath) {
    const DivisionCase& c = GetParam();
    EXPECT_EQ(split_host(c.url), c.host);
    EXPECT_EQ(split_port(c.url), c.port);
    EXPECT_EQ(split_path(c.url), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlDivision,
    ::testing::Values(
        DivisionCase{"http://Host.Example.com:8080/a/b?x=1", "host.example.com", 8080, "/a/b?x=1"},
        DivisionCase{"http://host", "host", 80, "/"},
        DivisionCase{"HTTP://Host/Path", "host", 80, "/Path"},
        DivisionCase{"host:8080/x", "host", 8080, "/x"}, DivisionCase{"host", "host", 80, "/"},
        // An empty port text reads as 0, which means the default port.
        DivisionCase{"http://host:/x", "host", 0, "/x"},
        DivisionCase{"http://host:abc/x", "host", 0, "/x"},
        DivisionCase{"http://host:8080x/y", "host", 8080, "/y"},
        DivisionCase{"http://host:8080?q=1", "host", 8080, "/"},
        // Only "http://" is understood: the scheme name is taken for the host.
        DivisionCase{"https://secure.example.com/x", "https", 0, "//secure.example.com/x"},
        // The host is not looked for inside the "http://" prefix.
        DivisionCase{"http://h/x", "h", 80, "/x"}, DivisionCase{"http://tp:81/x", "tp", 81, "/x"},
        DivisionCase{"http://www.kuaidi100.com/api?id=K&com=ems&nu=A&B", "www.kuaidi100.com", 80,
                     "/api?id=K&com=ems&nu=A&B"},
        // The bytes of a double-byte character are not letters to lower.
        DivisionCase{"http://\x81\x41Z/x", "\x81\x41z", 80, "/x"}, DivisionCase{"", "", 80, "/"}));

} // namespace
} // namespace kesvane

namespace kesvane {
namespace {

// The one encoder for typed numbers, on the program's own request lines and
// in the pane's addresses.
TEST(AddressEncoder, EscapesOnlyWhatCannotStandWhereItGoes) {
    struct Case {
        std::string typed;
        std::string request_line;
        std::string pane;
    };
    const Case cases[] = {
        {"1234567890", "1234567890", "1234567890"},
        {"A#B", "A%23B", "A%23B"},
        {"A B#C", "A%20B%23C", "A%20B%23C"},
        {"1&2=3?/;:@+$,", "1&2=3?/;:@+$,", "1&2=3?/;:@+$,"},
        {"\t\r\n\x7F", "%09%0D%0A%7F", "%09%0D%0A%7F"},
        // GBK bytes of 查询: raw on the program's own requests only.
        {"\xB2\xE9\xD1\xAF", "\xB2\xE9\xD1\xAF", "%B2%E9%D1%AF"},
        // "%" as typed; for the pane only where a URL parser keeps it.
        {"A%41", "A%41", "A%2541"},
        {"A%e6%9F", "A%e6%9F", "A%e6%9F"},
        {"A%2D%7e", "A%2D%7e", "A%252D%257e"},
        {"50%", "50%", "50%25"},
        {"%zz%4", "%zz%4", "%25zz%254"},
        {"\"<>\\^`{|}", "\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"'()*!~._-", "'()*!~._-", "'()*!~._-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escape_address(c.typed, AddressUse::request_line), c.request_line) << c.typed;
        EXPECT_EQ(escape_for_request_line(c.typed), c.request_line) << c.typed;
        EXPECT_EQ(escape_address(c.typed, AddressUse::pane), c.pane) << c.typed;
    }
}

} // namespace
} // namespace kesvane
