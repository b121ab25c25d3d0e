// The reader of the number recognition's answer against each form it takes,
// and the suggestion made from its candidates.
#include "kuaidi100/autonumber_reply.h"
#include "couriers/catalogue.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace kesvane {
namespace {

// Finds the check-list row for a courier name given in UTF-8, converted to GBK first as the
// catalogue lookup expects.
int row_named(const char* utf8_name) {
    return courier_index_by_name(gbk(utf8_name));
}

// Of the ten entries, four are kept: non-objects and entries whose comCode is missing, not a
// string or empty are dropped. lengthPre is read as a number or numeric string. A wrongly typed
// lengthPre or name becomes 0 or empty without rejecting the entry. Names come back in GBK. Rows
// come from comCode regardless of case ("DebangKuaidi" reaches the row), and -1 means no row.
TEST(AutonumberReply, Candidates) {
    const auto read =
        read_autonumber_reply(R"([{"lengthPre":13,"comCode":"yunda","name":"韵达快递"},)"
                              R"( {"lengthPre":"13","comCode":"jd","name":"京东物流"},)"
                              R"( {"comCode":"DebangKuaidi"},)"
                              R"( 5, "x", null, {"name":"no code"}, {"comCode":7}, {"comCode":""},)"
                              R"( {"lengthPre":[1],"comCode":"ems","name":{"a":1}}])");
    ASSERT_TRUE(read.ok()) << read.failure().detail;
    const auto& candidates = read.value();
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0].com_code, "yunda");
    EXPECT_EQ(candidates[0].name, gbk("韵达快递"));
    EXPECT_EQ(candidates[0].length_pre, 13);
    EXPECT_EQ(candidates[0].row, row_named("韵达"));
    EXPECT_EQ(candidates[1].row, -1);
    EXPECT_EQ(candidates[1].length_pre, 13);
    EXPECT_EQ(candidates[1].name, gbk("京东物流"));
    EXPECT_EQ(candidates[2].row, row_named("德邦"));
    EXPECT_EQ(candidates[2].name, "");
    EXPECT_EQ(candidates[2].length_pre, 0);
    EXPECT_EQ(candidates[3].row, kEmsIndex);
    EXPECT_EQ(candidates[3].name, "");
    EXPECT_EQ(candidates[3].length_pre, 0);
}

TEST(AutonumberReply, EmptyArrayIsNoFailure) {
    // Blanks around an empty array are accepted, and an empty candidate list is a success, not a
    // failure.
    const auto read = read_autonumber_reply(" [ ] ");
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value().empty());
}

// An object with result false instead of an array is a refusal. returnCode, as a number or numeric
// string, gives the code, and message gives the detail. A missing or non-numeric returnCode gives
// 0, and a non-string message gives an empty detail.
TEST(AutonumberReply, ErrorObjects) {
    struct Case {
        std::string body;
        int code;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {R"({"returnCode":"601","message":"key未开通","result":false})", 601, "key未开通"},
        {R"({"returnCode":701,"message":"key不能为空","result":false})", 701, "key不能为空"},
        {R"({"result":false,"returnCode":"201","message":"单号不合法"})", 201, "单号不合法"},
        {R"({"result":false})", 0, ""},
        {R"({"returnCode":"abc","message":["x"]})", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto read = read_autonumber_reply(c.body);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.failure().kind, FailureKind::refused);
        EXPECT_EQ(read.failure().code, c.code);
        EXPECT_EQ(read.failure().detail, c.detail);
    }
}

TEST(AutonumberReply, WhatIsNotTheServicesAnswer) {
    // The padding plus "[]" is one byte-count limit over, but still valid JSON after the blanks.
    // It must fail, so the size limit applies before parsing.
    const std::string too_long = std::string(kMaxAutonumberReplyBytes, ' ') + "[]";
    // All of these must fail as parse: HTML, an empty body, objects without result false, bare
    // scalars, an unclosed array, content after the array, the oversized body and 100000 nested
    // brackets.
    for (const std::string& body :
         {std::string("<html><body>系统维护中</body></html>"), std::string(""), std::string("{}"),
          std::string(R"({"result":true})"), std::string("\"text\""), std::string("5"),
          std::string("[{\"comCode\":\"ems\"}"), std::string("[] []"), too_long,
          std::string(100000, '[')}) {
        SCOPED_TRACE(body.substr(0, 40));
        const auto read = read_autonumber_reply(body);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.failure().kind, FailureKind::parse);
    }
}

TEST(AutonumberReply, CandidatesAreBounded) {
    std::string body = "[";
    // The entries are all valid and have distinct codes. Extras past kMaxAutonumberCandidates are
    // dropped without failing the read.
    for (std::size_t i = 0; i < kMaxAutonumberCandidates + 10; ++i) {
        body += std::string(i ? "," : "") + R"({"comCode":"c)" + std::to_string(i) + "\"}";
    }
    body += "]";
    const auto read = read_autonumber_reply(body);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().size(), kMaxAutonumberCandidates);
}

// Listed rows follow first appearance. debangkuaidi and debangwuliu share one row, which is named
// once. The repeated jd is named once by its name, and zhongyouex, which has no name, by its code.
TEST(AutonumberReply, SuggestionKeepsOrderAndNamesEachOnce) {
    const auto read = read_autonumber_reply(
        R"([{"comCode":"debangkuaidi","name":"德邦快递"},{"comCode":"jd","name":"京东物流"},)"
        R"( {"comCode":"ems"},{"comCode":"debangwuliu","name":"德邦物流"},)"
        R"( {"comCode":"jd","name":"京东物流"},{"comCode":"zhongyouex"}])");
    ASSERT_TRUE(read.ok());
    const CourierSuggestion suggestion = suggestion_from_candidates(read.value());
    EXPECT_EQ(suggestion.rows, (std::vector<int>{row_named("德邦"), kEmsIndex}));
    EXPECT_EQ(suggestion.unlisted, (std::vector<std::string>{gbk("京东物流"), "zhongyouex"}));
    EXPECT_FALSE(suggestion.mistyped);
}

} // namespace
} // namespace kesvane
