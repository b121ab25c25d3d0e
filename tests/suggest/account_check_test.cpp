// The account check against the stand-in's accounts, and the verdict read
// from each answer the service documents.
#include "config/config.h"
#include "config/settings.h"
#include "kuaidi100/account_check.h"
#include "kuaidi100/poll_reply.h"
#include "tests/support/scoped_env.h"
#include "text/gbk_codec.h"
#include "tools/standin/poll_api.h"
#include "tools/standin/poll_expired_account.h"
#include "tools/standin/standin_sites.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace kesvane {
namespace {

using namespace std::chrono_literals;

// The environment is exported before the config is reloaded so that read_settings() gives the
// local sites' poll URL; TearDown stops the sites and reloads again so the next test does not keep
// this configuration.
class AccountCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sites.start());
        sites.export_environment();
        reload_config();
    }
    void TearDown() override {
        sites.stop();
        reload_config();
    }

    StandinSites sites;
};

TEST_F(AccountCheckTest, VerdictsFromTheService) {
    struct Case {
        const char* what;
        PollAccount account;
        AccountVerdict verdict;
    };
    const std::vector<Case> cases = {
        {"test account", {standin::kPollTestCustomer, standin::kPollTestKey}, AccountVerdict::fine},
        {"wrong key", {standin::kPollTestCustomer, "notTheKey"}, AccountVerdict::signature_refused},
        {"unknown customer", {"0123", standin::kPollTestKey}, AccountVerdict::signature_refused},
        {"expired",
         {standin::kPollExpiredCustomer, standin::kPollExpiredKey},
         AccountVerdict::expired_or_not_opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that the one logged request belongs to this check.
        sites.clear_requests();
        const AccountCheck check =
            check_poll_account({read_settings().text.kuaidi100_poll_url, c.account});
        EXPECT_EQ(check.verdict, c.verdict) << check.detail;
        // Neither the detail nor the request body may hold the key: only the signed query goes
        // out.
        EXPECT_EQ(check.detail.find(c.account.key), std::string::npos);
        // One signed query for the probe, which finds no parcel.
        const auto logged = sites.requests();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].target, "/poll/query.do");
        // The body carries the fixed probe number, percent-encoded as form data.
        EXPECT_NE(logged[0].body.find("%22num%22%3A%22000000000000%22"), std::string::npos);
        EXPECT_EQ(logged[0].body.find(c.account.key), std::string::npos);
    }
}

// An empty key or an empty customer gives key_missing before anything is sent, as the empty
// request log below shows.
TEST_F(AccountCheckTest, MissingValuesSendNothing) {
    EXPECT_EQ(check_poll_account(
                  {read_settings().text.kuaidi100_poll_url, {standin::kPollTestCustomer, ""}})
                  .verdict,
              AccountVerdict::key_missing);
    EXPECT_EQ(
        check_poll_account({read_settings().text.kuaidi100_poll_url, {"", standin::kPollTestKey}})
            .verdict,
        AccountVerdict::key_missing);
    EXPECT_TRUE(sites.requests().empty());
}

// A site started and stopped at once gives a URL where nothing listens any more, set through the
// environment for this check only.
TEST_F(AccountCheckTest, UnreachableHost) {
    StandinSites gone;
    ASSERT_TRUE(gone.start());
    const std::string dead = gone.base_url();
    gone.stop();
    testing::ScopedEnv env;
    env.set("KESVANE_KUAIDI100_POLL_URL", dead);
    const AccountCheck check =
        check_poll_account({read_settings().text.kuaidi100_poll_url,
                            {standin::kPollTestCustomer, standin::kPollTestKey}});
    EXPECT_EQ(check.verdict, AccountVerdict::unreachable);
}

// Codes 500 and 400 map to fine, 503 to signature_refused, 601 to expired_or_not_opened, 501 and
// 502 to undetermined; a body that is not JSON gives unreachable.
TEST(AccountVerdictOf, EachDocumentedAnswer) {
    struct Case {
        std::string body;
        AccountVerdict verdict;
    };
    const std::vector<Case> cases = {
        {R"({"message":"ok","state":"0","data":[]})", AccountVerdict::fine},
        {R"({"result":false,"returnCode":"500","message":"查询无结果"})", AccountVerdict::fine},
        {R"({"result":false,"returnCode":"400","message":"数据不完整"})", AccountVerdict::fine},
        {R"({"result":false,"returnCode":"503","message":"验证签名失败"})",
         AccountVerdict::signature_refused},
        {R"({"result":false,"returnCode":"601","message":"POLL:KEY已过期"})",
         AccountVerdict::expired_or_not_opened},
        {R"({"result":false,"returnCode":"501","message":"服务器错误"})",
         AccountVerdict::undetermined},
        {R"({"result":false,"returnCode":"502","message":"服务器繁忙"})",
         AccountVerdict::undetermined},
        {"<html>502 Bad Gateway</html>", AccountVerdict::unreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(account_verdict_of(parse_poll_reply(c.body)).verdict, c.verdict);
    }
    // A default PollReply, with nothing parsed, counts as unreachable.
    EXPECT_EQ(account_verdict_of(PollReply{}).verdict, AccountVerdict::unreachable);
}

TEST(AccountVerdictWords, OnePhraseEachInGbk) {
    std::set<std::string> seen;
    for (const AccountVerdict verdict :
         {AccountVerdict::fine, AccountVerdict::key_missing, AccountVerdict::expired_or_not_opened,
          AccountVerdict::signature_refused, AccountVerdict::unreachable,
          AccountVerdict::undetermined}) {
        const std::string words = account_verdict_words(verdict);
        EXPECT_FALSE(words.empty());
        // GBK that turns into UTF-8 without a replacement character.
        EXPECT_EQ(gbk_to_utf8(words).find("\xEF\xBF\xBD"), std::string::npos);
        // ASCII converts to itself, so an unequal result shows that the phrase holds GBK
        // characters.
        EXPECT_NE(words, gbk_to_utf8(words));
        // insert reports false on a duplicate, so no two verdicts may share a phrase.
        EXPECT_TRUE(seen.insert(words).second);
    }
}

} // namespace
} // namespace kesvane
