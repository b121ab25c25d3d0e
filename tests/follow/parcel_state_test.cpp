// Parcel stages from the signed query's replies: every state the service
// documents, its detailed states, odd and missing fields, failures and the
// phone refusal; the stage words and which changes bring a notice.
#include "saved/follow/follow_book.h"
#include "text/gbk_codec.h"
#include "saved/follow/parcel_state.h"
#include "saved/follow/phone_tail.h"

#include <gtest/gtest.h>

namespace kesvane {
namespace {

// Splices `state_member` between "status" and "data", so it must be empty or end with a comma. The
// first data entry is the newest event, and the tests expect the latest fields to be read from it.
std::string history_reply(const std::string& state_member) {
    return R"({"message":"ok","nu":"1","status":"200",)" + state_member +
           R"("data":[{"time":"2012-03-18 10:20:31","context":"已签收"},)"
           R"({"time":"2012-03-17 22:41:09","context":"到达上海"}]})";
}

// Each state goes through parse_poll_reply and then parcel_state_of. service_state keeps the text
// exactly as sent, even when the stage is unknown. Three-digit detailed states here take their
// stage from the leading digit, as "301" gives signed_for. "901" still gives unknown because 9 is
// not a main state, and "1401" gives unknown although 14 alone is rejected. Text with a leading
// zero, a sign, a fraction, a space, nothing at all, or a value past any state also gives unknown.
TEST(ParcelState, EveryStateTheServiceWrites) {
    struct Case {
        std::string state;
        ParcelStage stage;
        const char* words;
    };
    const std::vector<Case> cases = {
        {"0", ParcelStage::in_transit, "在途"},
        {"1", ParcelStage::collected, "揽收"},
        {"2", ParcelStage::trouble, "疑难"},
        {"3", ParcelStage::signed_for, "签收"},
        {"4", ParcelStage::refused_back, "退签"},
        {"5", ParcelStage::delivering, "派件"},
        {"6", ParcelStage::returning, "退回"},
        {"7", ParcelStage::transferred, "转投"},
        {"8", ParcelStage::customs, "清关"},
        {"14", ParcelStage::rejected, "拒签"},
        // Detailed states: a main state and two digits, 在途's four-digit ones,
        // and the older customs states.
        {"301", ParcelStage::signed_for, "签收"},
        {"103", ParcelStage::collected, "揽收"},
        {"501", ParcelStage::delivering, "派件"},
        {"211", ParcelStage::trouble, "疑难"},
        {"1002", ParcelStage::in_transit, "在途"},
        {"11", ParcelStage::customs, "清关"},
        // Anything else is unknown, never a guess.
        {"9", ParcelStage::unknown, "状态未知"},
        {"15", ParcelStage::unknown, "状态未知"},
        {"901", ParcelStage::unknown, "状态未知"},
        {"1401", ParcelStage::unknown, "状态未知"},
        {"03", ParcelStage::unknown, "状态未知"},
        {"-1", ParcelStage::unknown, "状态未知"},
        {"3.0", ParcelStage::unknown, "状态未知"},
        {" 3", ParcelStage::unknown, "状态未知"},
        {"", ParcelStage::unknown, "状态未知"},
        {"99999999999", ParcelStage::unknown, "状态未知"},
    };
    for (const Case& c : cases) {
        // Names the failing state in the output, since every case shares the same assertions.
        SCOPED_TRACE("state \"" + c.state + "\"");
        const ParcelState state =
            parcel_state_of(parse_poll_reply(history_reply(R"("state":")" + c.state + R"(",)")));
        EXPECT_EQ(state.stage, c.stage);
        EXPECT_EQ(state.service_state, c.state);
        // stage_words returns GBK bytes, so the expected words are converted with gbk() before
        // comparing.
        EXPECT_EQ(stage_words(state.stage), gbk(c.words));
        // The latest event comes from the history whatever the stage, so even an unknown state
        // still shows it.
        EXPECT_EQ(state.latest_time, "2012-03-18 10:20:31");
        EXPECT_EQ(state.latest_text, "已签收");
    }
}

// A numeric state is read like its text, so 14 gives rejected. A list is not a state. A missing
// state still lets the history be read, and missing data still lets the state be read.
TEST(ParcelState, StateAsANumberAndMissingFields) {
    EXPECT_EQ(parcel_state_of(parse_poll_reply(history_reply(R"("state":14,)"))).stage,
              ParcelStage::rejected);
    EXPECT_EQ(parcel_state_of(parse_poll_reply(history_reply(R"("state":[3],)"))).stage,
              ParcelStage::unknown);
    const ParcelState no_state = parcel_state_of(parse_poll_reply(history_reply("")));
    EXPECT_EQ(no_state.stage, ParcelStage::unknown);
    EXPECT_EQ(no_state.latest_text, "已签收");

    const ParcelState no_data =
        parcel_state_of(parse_poll_reply(R"({"message":"ok","state":"5"})"));
    EXPECT_EQ(no_data.stage, ParcelStage::delivering);
    EXPECT_EQ(no_data.latest_time, "");
    EXPECT_EQ(no_data.latest_text, "");

    // Neither entry has both a text time and a context, so both latest fields stay empty.
    const ParcelState odd_entry = parcel_state_of(
        parse_poll_reply(R"({"message":"ok","state":"0","data":[{"ftime":1},{"time":"x"}]})"));
    EXPECT_EQ(odd_entry.latest_time, "");
    EXPECT_EQ(odd_entry.latest_text, "");
}

// Each failure is built as the service's message plus its return code in brackets, with a fixed
// sentence when the message is missing. A body that is not the service's JSON, or is empty, gets
// the unrecognised-reply text. The phone refusal is set by return code 408 or by a message naming
// a wrong 验证码.
TEST(ParcelState, FailuresKeepTheirCause) {
    struct Case {
        std::string body;
        std::string failure;
        bool phone;
    };
    const std::vector<Case> cases = {
        {R"({"result":false,"returnCode":"500","message":"查询无结果，请隔段时间再查"})",
         "查询无结果，请隔段时间再查（返回码 500）", false},
        {R"({"result":false,"returnCode":"408","message":"快递公司参数异常：验证码错误"})",
         "快递公司参数异常：验证码错误（返回码 408）", true},
        // The refusal is known by its words too, and by its code alone.
        {R"({"result":false,"returnCode":"400","message":"验证码错误"})",
         "验证码错误（返回码 400）", true},
        {R"({"result":false,"returnCode":"408"})", "快递100查询服务拒绝了查询（返回码 408）", true},
        {"<html>502 Bad Gateway</html>", "快递100查询服务的回复无法识别", false},
        {"", "快递100查询服务的回复无法识别", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ParcelState state = parcel_state_of(parse_poll_reply(c.body));
        EXPECT_EQ(state.stage, ParcelStage::query_failed);
        EXPECT_EQ(state.failure, c.failure);
        EXPECT_EQ(state.phone_refused, c.phone);
    }
    // A default-built PollReply, with no body received, yields the cannot-connect failure.
    const ParcelState unreachable = parcel_state_of(PollReply{});
    EXPECT_EQ(unreachable.stage, ParcelStage::query_failed);
    EXPECT_EQ(unreachable.failure, "无法连接快递100查询服务");
    EXPECT_EQ(stage_words(ParcelStage::query_failed), gbk("查询失败"));
    EXPECT_EQ(stage_words(ParcelStage::not_queried), gbk("未查询"));
}

// A notice is due only on a move into an arrival or trouble stage from a different stage already
// known. The first answer, coming from not_queried, never brings one, and staying put never does.
// Moving from delivering back into a transit-like stage, or into unknown, gives none.
TEST(ParcelState, NoticesForArrivalsAndTroubleOnly) {
    using S = ParcelStage;
    for (const S after :
         {S::delivering, S::signed_for, S::trouble, S::refused_back, S::returning, S::rejected}) {
        // The stage words are GBK, so they are turned into UTF-8 to read well in a failure
        // message.
        EXPECT_TRUE(deserves_notice(S::in_transit, after)) << gbk_to_utf8(stage_words(after));
        EXPECT_TRUE(deserves_notice(S::unknown, after)) << gbk_to_utf8(stage_words(after));
        EXPECT_FALSE(deserves_notice(after, after)) << gbk_to_utf8(stage_words(after));
        EXPECT_FALSE(deserves_notice(S::not_queried, after)) << gbk_to_utf8(stage_words(after));
    }
    for (const S after : {S::in_transit, S::collected, S::transferred, S::customs, S::unknown}) {
        EXPECT_FALSE(deserves_notice(S::delivering, after)) << gbk_to_utf8(stage_words(after));
    }
}

// A tail must be exactly four bytes, each '0' to '9'. Full-width digits are several bytes each and
// fail.
TEST(PhoneTail, ExactlyFourAsciiDigits) {
    for (const char* good : {"0000", "6789"}) {
        EXPECT_TRUE(valid_phone_tail(good)) << good;
    }
    // The last tail is built with an explicit length of 4, so its embedded NUL is kept rather than
    // ending the string at "12".
    const std::vector<std::string> bad_tails = {"",
                                                "678",
                                                "67890",
                                                "67 9",
                                                "６７８９",
                                                "12a4",
                                                std::string("12\0"
                                                            "4",
                                                            4)};
    for (const std::string& bad : bad_tails) {
        EXPECT_FALSE(valid_phone_tail(bad)) << bad;
    }
    // The codes are matched without regard to case: "ZhongTong" passes as a courier that checks
    // the phone.
    EXPECT_TRUE(courier_checks_phone("shunfeng"));
    EXPECT_TRUE(courier_checks_phone("ZhongTong"));
    EXPECT_FALSE(courier_checks_phone("yunda"));
}

// The first answer moves the entry from not_queried to in_transit without a notice, and stores the
// body and fetched_at. A later failure shows query_failed but keeps in_transit as the known stage.
// It also keeps the last body and fetched_at, while checked_at still moves on.
TEST(FollowEntry, AnAnswerMovesTheEntryOnAndAFailureKeepsTheLastHistory) {
    FollowEntry entry;
    const FollowTime t0 = 1'700'000'000;
    const std::string transit = history_reply(R"("state":"0",)");
    AnswerEffect effect = record_reply(entry, parse_poll_reply(transit), transit, t0);
    EXPECT_EQ(effect.before, ParcelStage::not_queried);
    EXPECT_EQ(effect.after, ParcelStage::in_transit);
    EXPECT_FALSE(effect.notice);
    EXPECT_EQ(entry.reply_body, transit);
    EXPECT_EQ(entry.fetched_at, t0);

    const std::string busy = R"({"result":false,"returnCode":"502","message":"服务器繁忙"})";
    effect = record_reply(entry, parse_poll_reply(busy), busy, t0 + 3600);
    EXPECT_FALSE(effect.notice);
    EXPECT_EQ(shown_stage(entry), ParcelStage::query_failed);
    EXPECT_EQ(known_stage(entry), ParcelStage::in_transit);
    EXPECT_EQ(entry.reply_body, transit) << "the last history stays to be shown";
    EXPECT_EQ(entry.checked_at, t0 + 3600);
    EXPECT_EQ(entry.fetched_at, t0);

    // Signed: the event time (China time) is when; 2012-03-18 10:20:31 +08:00.
    const std::string signed_body = history_reply(R"("state":"3",)");
    effect = record_reply(entry, parse_poll_reply(signed_body), signed_body, t0 + 7200);
    // Moving from in_transit to signed_for brings a notice and clears the earlier failure text.
    EXPECT_TRUE(effect.notice);
    EXPECT_EQ(shown_stage(entry), ParcelStage::signed_for);
    // 2012-03-18 10:20:31 at +08:00 is 02:20:31 UTC, which is 1332037231.
    EXPECT_EQ(entry.signed_at, 1332037231);
    EXPECT_EQ(entry.failure, "");
    // Every reply is counted as an ask, the failed one included.
    EXPECT_EQ(entry.asks, (std::vector<FollowTime>{t0, t0 + 3600, t0 + 7200}));

    // A day later the oldest ask has left the window.
    static_cast<void>(record_reply(entry, PollReply{}, "", t0 + 86400));
    EXPECT_EQ(entry.asks, (std::vector<FollowTime>{t0 + 3600, t0 + 7200, t0 + 86400}));
}

// Times are read as China time, so 08:00:00 on 1970-01-01 is 0. The leap day 2012-02-29 23:59:59
// is 15:59:59 UTC, which is 1330531199. An impossible date, hour 24, other separators, missing
// seconds or a 'T' all give an empty result.
TEST(FollowEntry, EventTimes) {
    EXPECT_EQ(parse_event_time("1970-01-01 08:00:00"), 0);
    EXPECT_EQ(parse_event_time("2012-02-29 23:59:59"), 1330531199);
    for (const char* bad : {"", "2012-02-30 10:00:00", "2012-03-18 24:00:00", "2012/03/18 10:20:31",
                            "2012-03-18 10:20", "2012-03-18T10:20:31"}) {
        EXPECT_FALSE(parse_event_time(bad)) << bad;
    }
}

// A five-digit tail is refused and leaves both the stored tail and the refusal as they were. A
// valid tail is stored and lifts the refusal.
TEST(FollowEntry, ANewPhoneTailLiftsTheRefusal) {
    FollowEntry entry;
    entry.phone_refused = true;
    EXPECT_FALSE(set_phone_tail(entry, "12345"));
    EXPECT_TRUE(entry.phone_refused);
    EXPECT_TRUE(set_phone_tail(entry, "6789"));
    EXPECT_EQ(entry.phone_tail, "6789");
    EXPECT_FALSE(entry.phone_refused);
}

} // namespace
} // namespace kesvane
