// Reading the publisher's version file.
#include "query/core/version_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace kesvane {
namespace {

TEST(VersionReplyTest, Verdicts) {
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    struct Case {
        std::string headers;
        std::string body;
        VersionVerdict verdict;
    };
    const Case cases[] = {
        {ok, "1.2", VersionVerdict::up_to_date},
        {ok, "1.3", VersionVerdict::newer},
        {ok, "1.2000000001", VersionVerdict::up_to_date},
        {ok, "1.2000002", VersionVerdict::newer},
        {ok, "1.10", VersionVerdict::up_to_date},
        {ok, "1.1", VersionVerdict::up_to_date},
        {ok, "2", VersionVerdict::newer},
        // A 2xx body is read by its leading numeric part.
        {ok, " 1.3\r\n", VersionVerdict::newer},
        {ok, "\t1.3 \n", VersionVerdict::newer},
        {ok, "\r\n1.3", VersionVerdict::newer},
        {ok, "1.3.1", VersionVerdict::newer},
        {ok, "1.3abc", VersionVerdict::newer},
        {ok, ".5", VersionVerdict::up_to_date},
        {ok, "-5", VersionVerdict::up_to_date},
        {ok, "+1.3", VersionVerdict::newer},
        // No leading number: the check failed.
        {ok, "", VersionVerdict::unknown},
        {ok, " \r\n", VersionVerdict::unknown},
        {ok, ".", VersionVerdict::unknown},
        {ok, "-", VersionVerdict::unknown},
        {ok, "abc", VersionVerdict::unknown},
        {ok, "v1.3", VersionVerdict::unknown},
        {ok, "<html>1.3</html>", VersionVerdict::unknown},
        // Only a 2xx status counts, read from the status line alone.
        {"HTTP/1.1 404 Not Found\r\n\r\n", "1.3", VersionVerdict::unknown},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n", "1.3", VersionVerdict::unknown},
        {"HTTP/1.1 204 No Content\r\n\r\n", "1.3", VersionVerdict::newer},
        {"HTTP/1.1 200", "1.3", VersionVerdict::newer},
        {"HTTP/1.1 2000 OK\r\n", "1.3", VersionVerdict::unknown},
        {"HTTP/1.1\r\nX-Status: 200 OK\r\n", "1.3", VersionVerdict::unknown},
        {"", "1.3", VersionVerdict::unknown},
        {"", "", VersionVerdict::unknown},
        // Status lines cut short, down to nothing after the space: the
        // sanitizer build's index checks catch a read past their end.
        {"HTTP/1.1 20", "1.3", VersionVerdict::unknown},
        {"HTTP/1.1 2", "1.3", VersionVerdict::unknown},
        {"HTTP/1.1 ", "1.3", VersionVerdict::unknown},
        {"HTTP/1.1", "1.3", VersionVerdict::unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judge_version_reply(c.headers, c.body, "1.2"), c.verdict)
            << "headers " << c.headers << " body [" << c.body << "]";
    }
}

} // namespace
} // namespace kesvane
