/*
 * Tests the /api query against the program's own courier catalogue. Each company code the
 * catalogue marks Road::Api must be known to the server. A sample number must yield a bare HTML
 * table fragment whose history is newest first, or oldest first with order=asc, or only the latest
 * row with muti=0. api_target builds the query string, and the tests vary one field at a time.
 * kKey is accepted until set_api_key replaces it. Error answers are short texts with status 200
 * and no table, and numbers of the form SLOWn delay the reply by n seconds.
 */
#include "couriers/catalogue.h"
#include "tests/standin/standin_fixture.h"
#include "tools/standin/kuaidi100_api.h"

#include <algorithm>

namespace {

const char kKey[] = "7f1e4d0a8b6c3e2d";

// The parts are concatenated without encoding, so callers pass values that need none. The
// defaulted key and tail give the usual newest-first, multi-row query.
std::string api_target(const std::string& company, const std::string& number,
                       const std::string& key = kKey,
                       const std::string& rest = "&show=2&muti=1&order=desc") {
    return "/api?id=" + key + "&com=" + company + "&nu=" + number + rest;
}

class Kuaidi100Api : public StandinTest {};

// The company codes exactly as the program sends them, letter case
// included: the API rows of the program's own catalogue.
std::vector<std::string> program_codes() {
    std::vector<std::string> codes;
    for (const kesvane::CourierEntry& entry : kesvane::courier_catalogue()) {
        // Only Road::Api entries count, and their company_code is kept exactly as written, since
        // the server matches it letter case included.
        if (entry.road == kesvane::Road::Api) {
            codes.emplace_back(entry.company_code);
        }
    }
    return codes;
}

TEST_F(Kuaidi100Api, EveryCourierKnowsItsSampleNumbersNewestFirst) {
    const std::vector<std::string> codes = program_codes();
    const auto& known = kesvane::standin::api_couriers();
    // The stand-in knows every courier the program asks for, and no other.
    ASSERT_EQ(known.size(), codes.size());
    for (const auto& code : codes) {
        SCOPED_TRACE(code);
        const auto courier =
            std::find_if(known.begin(), known.end(), [&](const auto& c) { return c.code == code; });
        ASSERT_NE(courier, known.end()) << "the stand-in does not know this code";
        const auto delivered = get(api_target(code, "1234567890"));
        ASSERT_TRUE(delivered);
        EXPECT_NE(delivered->get_header_value("Content-Type").find("utf-8"), std::string::npos);
        const std::string& body = delivered->body;
        // rfind at position 0 is a prefix test. The body must begin with <table and contain no
        // <html, so it is a fragment rather than a page.
        EXPECT_EQ(body.rfind("<table", 0), 0u);
        EXPECT_EQ(body.find("<html"), std::string::npos);
        EXPECT_NE(body.find("1234567890"), std::string::npos);
        const auto newest = body.find("2012-03-18 10:20:31");
        const auto oldest = body.find("2012-03-16 18:30:02");
        ASSERT_NE(newest, std::string::npos);
        ASSERT_NE(oldest, std::string::npos);
        // Newest first: the later timestamp must appear before the earlier one.
        EXPECT_LT(newest, oldest);
        EXPECT_NE(body.find("已签收"), std::string::npos);

        // in_transit_sample_number gives each courier a number whose history has rows but lacks
        // the 已签收 text that 1234567890 shows.
        const auto moving = get(api_target(code, in_transit_sample_number(*courier)));
        ASSERT_TRUE(moving);
        EXPECT_NE(moving->body.find("<table"), std::string::npos);
        EXPECT_EQ(moving->body.find("已签收"), std::string::npos);
    }
}

TEST_F(Kuaidi100Api, OtherAnswersAreShortErrorTexts) {
    struct Case {
        std::string target;
        std::string message;
    };
    // Each case changes one thing from a good query: an unknown number, a sample number with one
    // extra character, a wrong key, an unknown company, or an empty number.
    const std::vector<Case> cases = {
        {api_target("zhongtong", "999999"), "查询无结果"},
        {api_target("zhongtong", "ZTO2012031501X"), "查询无结果"},
        {api_target("zhongtong", "1234567890", "0000000000000000"), "授权码"},
        {api_target("nosuchcourier", "1234567890"), "暂不支持"},
        {api_target("zhongtong", ""), "不能为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto res = get(c.target);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_NE(res->body.find(c.message), std::string::npos) << res->body;
        EXPECT_EQ(res->body.find("<table"), std::string::npos);
    }
}

TEST_F(Kuaidi100Api, OrderAndMutiShapeTheHistory) {
    const auto ascending = get(api_target("yunda", "1234567890", kKey, "&show=2&muti=1&order=asc"));
    // order=asc reverses the default order, and muti=0 keeps only the newest row.
    EXPECT_GT(ascending->body.find("2012-03-18 10:20:31"),
              ascending->body.find("2012-03-16 18:30:02"));
    const auto latest = get(api_target("yunda", "1234567890", kKey, "&show=2&muti=0&order=desc"));
    EXPECT_NE(latest->body.find("2012-03-18 10:20:31"), std::string::npos);
    EXPECT_EQ(latest->body.find("2012-03-16 18:30:02"), std::string::npos);
}

TEST_F(Kuaidi100Api, SlowNumbersWaitTheGivenSeconds) {
    // slow_seconds reads the digits after a SLOW prefix in either letter case and ignores text
    // after them. It caps the result at 600 seconds and gives nullopt when the prefix is not at
    // the start.
    EXPECT_EQ(kesvane::standin::slow_seconds("SLOW5"), 5);
    EXPECT_EQ(kesvane::standin::slow_seconds("slow12x"), 12);
    EXPECT_EQ(kesvane::standin::slow_seconds("SLOW99999999999"), 600);
    EXPECT_EQ(kesvane::standin::slow_seconds("5SLOW"), std::nullopt);

    const auto start = std::chrono::steady_clock::now();
    const auto res = get(api_target("zhongtong", "SLOW1"));
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(res);
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    EXPECT_NE(res->body.find("SLOW1"), std::string::npos);
    EXPECT_NE(res->body.find("<table"), std::string::npos);
}

TEST_F(Kuaidi100Api, TheAcceptedKeyCanBeChanged) {
    sites.set_api_key("0123456789abcdef");
    // After set_api_key, the old kKey gets the key error text, and only the new key gets a table.
    EXPECT_NE(get(api_target("zhongtong", "1234567890"))->body.find("授权码"), std::string::npos);
    EXPECT_NE(get(api_target("zhongtong", "1234567890", "0123456789abcdef"))->body.find("<table"),
              std::string::npos);
}

} // namespace
