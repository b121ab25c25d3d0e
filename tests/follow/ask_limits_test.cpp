// The limits on asking one number, as a table of asks already made and the
// time of the question: the 30-minute gap, 40 asks in 24 hours, a parcel
// signed for more than a day ago, and the phone refusal.
#include "saved/follow/ask_limits.h"
#include "text/gbk_codec.h"

#include <gtest/gtest.h>

namespace kesvane {
namespace {

constexpr FollowTime kNow = 1'700'000'000;
constexpr FollowTime kMinute = 60;
constexpr FollowTime kHour = 60 * kMinute;

// `count` asks, the newest `newest_ago` before kNow, `spacing` apart.
std::vector<FollowTime> asks(int count, FollowTime newest_ago, FollowTime spacing) {
    std::vector<FollowTime> times;
    for (int i = count - 1; i >= 0; --i) {
        times.push_back(kNow - newest_ago - i * spacing);
    }
    return times;
}

FollowEntry with_asks(std::vector<FollowTime> times) {
    FollowEntry entry;
    entry.asks = std::move(times);
    return entry;
}

FollowEntry signed_entry(FollowTime signed_ago) {
    FollowEntry entry;
    entry.service_state = "3";
    entry.fetched_at = kNow - kHour;
    entry.signed_at = kNow - signed_ago;
    entry.asks = {kNow - kHour};
    return entry;
}

TEST(AskLimits, Table) {
    struct Case {
        const char* what;
        FollowEntry entry;
        SkipReason verdict;
    };
    FollowEntry refused_phone;
    refused_phone.phone_refused = true;
    FollowEntry future;
    future.asks = {kNow + 5 * kHour}; // the clock was set back
    FollowEntry in_transit_state;
    in_transit_state.service_state = "0";
    in_transit_state.fetched_at = kNow - 2 * kHour;
    in_transit_state.signed_at = kNow - 3 * 86400; // stale: not signed any more
    const std::vector<Case> cases = {
        {"never asked", FollowEntry{}, SkipReason::none},
        {"asked 29:59 ago", with_asks({kNow - 30 * kMinute + 1}), SkipReason::asked_recently},
        {"asked 30:00 ago", with_asks({kNow - 30 * kMinute}), SkipReason::none},
        {"asked just now", with_asks({kNow}), SkipReason::asked_recently},
        {"an ask in the future counts as now", future, SkipReason::asked_recently},
        {"39 asks in 24 h", with_asks(asks(39, kHour, 30 * kMinute)), SkipReason::none},
        {"40 asks in 24 h", with_asks(asks(40, kHour, 30 * kMinute)), SkipReason::daily_limit},
        {"40 asks, the oldest 24 h ago", with_asks(asks(40, 75 * kMinute, 35 * kMinute)),
         SkipReason::none},
        {"signed 23 h ago", signed_entry(23 * kHour), SkipReason::none},
        {"signed exactly a day ago", signed_entry(24 * kHour), SkipReason::none},
        {"signed a day and a second ago", signed_entry(24 * kHour + 1),
         SkipReason::signed_long_ago},
        {"signed long ago wins over a recent ask",
         [] {
             FollowEntry entry = signed_entry(3 * 86400);
             entry.asks = {kNow};
             return entry;
         }(),
         SkipReason::signed_long_ago},
        {"in transit again after a signed time", in_transit_state, SkipReason::none},
        {"phone refused", refused_phone, SkipReason::phone_needed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ask_verdict(&c.entry, kNow), c.verdict);
    }
    EXPECT_EQ(ask_verdict(nullptr, kNow), SkipReason::none);
}

TEST(AskLimits, OneNumberOverADayIsAskedAtMost40Times) {
    FollowEntry entry;
    int asked = 0;
    for (FollowTime now = kNow; now < kNow + 86400; now += kMinute) {
        if (ask_verdict(&entry, now) == SkipReason::none) {
            ++asked;
            entry.asks.push_back(now);
            trim_asks(entry, now);
        }
    }
    // Every 30 minutes would make 48; the daily limit stops it at 40.
    EXPECT_EQ(asked, 40);
}

TEST(AskLimits, WordsAndCounts) {
    EXPECT_EQ(skip_words(SkipReason::asked_recently), gbk("30 分钟内已查询"));
    EXPECT_EQ(skip_words(SkipReason::daily_limit), gbk("24 小时内已查询 40 次"));
    EXPECT_EQ(skip_words(SkipReason::signed_long_ago), gbk("已签收一天以上，不再查询"));
    EXPECT_EQ(skip_words(SkipReason::none), "");
    SkipCounts counts;
    counts.add(SkipReason::asked_recently);
    counts.add(SkipReason::asked_recently);
    counts.add(SkipReason::none);
    counts.add(SkipReason::daily_limit);
    SkipCounts more;
    more.add(SkipReason::signed_long_ago);
    counts.add(more);
    EXPECT_EQ(counts.asked_recently, 2);
    EXPECT_EQ(counts.daily_limit, 1);
    EXPECT_EQ(counts.signed_long_ago, 1);
    EXPECT_EQ(counts.total(), 4);
}

} // namespace
} // namespace kesvane
