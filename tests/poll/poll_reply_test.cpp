// Reading the replies of kuaidi100's signed query API.
#include "kuaidi100/poll_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kesvane {
namespace {

// Each body is read into an outcome, a state as text, a count of kept entries, a message and a
// return code. State and returnCode may come as numbers or strings. "result":false makes a failure
// even if the message is "ok", and any other message without a history is a failure too. Anything
// that is not a JSON object with one of these members is unrecognised: empty, truncated, bad
// UTF-8, very deeply nested, an array, or a plain string.
TEST(PollReplyTest, Classification) {
    struct Case {
        const char* what;
        std::string body;
        PollOutcome outcome;
        std::string state;
        size_t entries;
        std::string message;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"history, state as text",
         R"({"message":"ok","state":"3","status":"200","com":"zhongtong","nu":"1",)"
         R"("data":[{"time":"t1","context":"c1"},{"time":"t2","context":"c2"}]})",
         PollOutcome::history, "3", 2, "ok", ""},
        {"history, state as number", R"({"message":"ok","state":5,"data":[]})",
         PollOutcome::history, "5", 0, "ok", ""},
        {"history without data", R"({"message":"ok","state":"0"})", PollOutcome::history, "0", 0,
         "ok", ""},
        {"entries that are no objects are left out",
         R"({"message":"ok","data":[1,"x",{"time":"t","context":"c"},null]})", PollOutcome::history,
         "", 1, "ok", ""},
        {"failure", R"({"result":false,"returnCode":"500","message":"查询无结果，请隔段时间再查"})",
         PollOutcome::failure, "", 0, "查询无结果，请隔段时间再查", "500"},
        {"failure with a numeric code", R"({"result":false,"returnCode":503,"message":"x"})",
         PollOutcome::failure, "", 0, "x", "503"},
        {"result false beats message ok", R"({"result":false,"message":"ok"})",
         PollOutcome::failure, "", 0, "ok", ""},
        {"a message of its own", R"({"message":"参数错误"})", PollOutcome::failure, "", 0,
         "参数错误", ""},
        {"empty body", "", PollOutcome::unrecognised, "", 0, "", ""},
        {"HTML error page", "<html><body>502 Bad Gateway</body></html>", PollOutcome::unrecognised,
         "", 0, "", ""},
        {"cut off", R"({"message":"ok","data":[{"time":"t)", PollOutcome::unrecognised, "", 0, "",
         ""},
        {"array", R"([{"message":"ok"}])", PollOutcome::unrecognised, "", 0, "", ""},
        {"string", R"("ok")", PollOutcome::unrecognised, "", 0, "", ""},
        {"an object of nothing known", R"({"a":1})", PollOutcome::unrecognised, "", 0, "", ""},
        {"bad UTF-8 inside a string", "{\"message\":\"ok\",\"state\":\"\xC3\x28\"}",
         PollOutcome::unrecognised, "", 0, "", ""},
        {"nested far deeper than any reply", std::string(100000, '[') + std::string(100000, ']'),
         PollOutcome::unrecognised, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PollReply reply = parse_poll_reply(c.body);
        EXPECT_EQ(reply.outcome, c.outcome);
        EXPECT_EQ(reply.state, c.state);
        EXPECT_EQ(reply.entries.size(), c.entries);
        // The message is compared only for recognised replies. State, entries and return code must
        // still come back empty for unrecognised ones.
        if (c.outcome != PollOutcome::unrecognised) {
            EXPECT_EQ(reply.message, c.message);
        }
        EXPECT_EQ(reply.return_code, c.code);
    }
}

// Only the exact texts "0" to "6" are turned into words. Anything else, such as "7", "-1", "03"
// with its leading zero, or the empty string, comes back unchanged, so matching is on the text and
// not on its numeric value.
TEST(PollReplyTest, StateWords) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "在途"}, {"1", "揽收"}, {"2", "疑难"}, {"3", "签收"}, {"4", "退签"}, {"5", "派件"},
        {"6", "退回"}, {"7", "7"},    {"14", "14"},  {"-1", "-1"},  {"03", "03"},  {"", ""},
    };
    for (const auto& [state, words] : cases) {
        EXPECT_EQ(poll_state_words(state), words) << state;
    }
}

} // namespace
} // namespace kesvane
