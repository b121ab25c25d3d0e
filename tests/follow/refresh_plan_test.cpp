// The refresh plan over saved rows: which couriers can be followed, the
// order of the asks, repeated rows, and a reason for every row left out.
#include "saved/follow/follow_couriers.h"
#include "text/gbk_codec.h"
#include "saved/follow/refresh_plan.h"

#include <gtest/gtest.h>

namespace kesvane {
namespace {

// A fixed clock, so every ask age below is exact.
constexpr FollowTime kNow = 1'700'000'000;

// Passes the number through as given, so callers hand in GBK bytes where the test needs them. The
// company name is converted to GBK, as saved rows hold it.
TrackingRecord row(const std::string& number, const char* company) {
    return {number, gbk(company), gbk("备注")};
}

// Maps a GBK company name to a service code, with an empty code for names not followed. Two bytes
// that are only part of a name give nothing either. follow_key fails on an empty number and gives
// the number back in UTF-8.
TEST(RefreshPlan, CouriersWithACode) {
    EXPECT_EQ(follow_company_code(gbk("中通")), "zhongtong");
    EXPECT_EQ(follow_company_code(gbk("FEDEX")), "FEDEX");
    EXPECT_EQ(follow_company_code(gbk("顺丰")), "shunfeng");
    for (const char* none : {"申通", "EMS", "中国邮政", "不存在", ""}) {
        EXPECT_EQ(follow_company_code(gbk(none)), "") << none;
    }
    EXPECT_EQ(follow_company_code("\xD6\xD0"), "") << "half a name";
    const auto key = follow_key(row(gbk("单号1"), "韵达"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->number, "单号1");
    EXPECT_EQ(key->company_code, "yunda");
    EXPECT_FALSE(follow_key(row("", "韵达")));
}

// Never-asked keys come first in row order, then the others oldest ask first: SF1 a day ago, then
// O2 9 h ago, then O1 5 h ago. R1, asked 10 min ago, waits, so the recent limit lies between 10
// min and 5 h. S1 signed three days ago, D1's 40 asks in the window hit the daily limit, and SF2
// is refused without a phone tail.
TEST(RefreshPlan, OrderSkipsAndRepeats) {
    FollowBook book;
    auto& recent = book.entries[{"R1", "zhongtong"}];
    recent.asks = {kNow - 600};
    auto& old = book.entries[{"O1", "yunda"}];
    old.asks = {kNow - 5 * 3600};
    auto& older = book.entries[{"O2", "yunda"}];
    older.asks = {kNow - 9 * 3600};
    auto& arrived = book.entries[{"S1", "zhongtong"}];
    arrived.service_state = "3";
    arrived.fetched_at = kNow - 3 * 86400;
    arrived.signed_at = kNow - 3 * 86400;
    arrived.asks = {kNow - 3 * 86400};
    auto& busy = book.entries[{"D1", "tiantian"}];
    for (int i = 0; i < 40; ++i) {
        busy.asks.push_back(kNow - 3600 - i * 60);
    }
    auto& phone = book.entries[{"SF1", "shunfeng"}];
    phone.phone_tail = "6789";
    phone.asks = {kNow - 86400};
    auto& refused = book.entries[{"SF2", "shunfeng"}];
    refused.phone_refused = true;

    const std::vector<TrackingRecord> rows = {
        row("O1", "韵达"),  // 0: asked 5 h ago
        row("R1", "中通"),  // 1: asked 10 min ago
        row("E1", "EMS"),   // 2: no code
        row("N1", "圆通"),  // 3: never asked
        row("S1", "中通"),  // 4: signed three days ago
        row("O2", "韵达"),  // 5: asked 9 h ago
        row("D1", "天天"),  // 6: 40 asks today
        row("N1", "圆通"),  // 7: repeats row 3
        row("SF1", "顺丰"), // 8: asked a day ago, with a phone tail
        row("SF2", "顺丰"), // 9: phone refused
        row("R1", "中通"),  // 10: repeats row 1
        row("N2", "申通"),  // 11: no code
        row("N1", "韵达"),  // 12: the same number with another courier
    };
    const RefreshPlan plan = plan_refresh(rows, book, kNow);
    std::vector<std::string> asked;
    for (const PlannedAsk& ask : plan.asks) {
        asked.push_back(ask.key.number + "/" + ask.key.company_code);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"N1/yuantong", "N1/yunda", "SF1/shunfeng",
                                               "O2/yunda", "O1/yunda"}));
    // Repeated row 7 joins the ask for row 3 rather than asking twice. Repeated row 10 of a
    // skipped key gets its own skip, so every row is accounted for.
    EXPECT_EQ(plan.asks[0].rows, (std::vector<int>{3, 7}));
    EXPECT_EQ(plan.asks[0].gbk_number, "N1");
    EXPECT_EQ(plan.asks[2].phone_tail, "6789");
    EXPECT_EQ(plan.asks[0].phone_tail, "");

    std::vector<std::pair<int, SkipReason>> skipped;
    for (const PlannedSkip& skip : plan.skips) {
        skipped.emplace_back(skip.row, skip.reason);
    }
    EXPECT_EQ(skipped, (std::vector<std::pair<int, SkipReason>>{
                           {1, SkipReason::asked_recently},
                           {2, SkipReason::not_followed},
                           {4, SkipReason::signed_long_ago},
                           {6, SkipReason::daily_limit},
                           {9, SkipReason::phone_needed},
                           {10, SkipReason::asked_recently},
                           {11, SkipReason::not_followed},
                       }));
    // The counts tally skipped rows, not keys, so the two R1 rows count twice.
    EXPECT_EQ(plan.counts.asked_recently, 2);
    EXPECT_EQ(plan.counts.not_followed, 2);
    EXPECT_EQ(plan.counts.signed_long_ago, 1);
    EXPECT_EQ(plan.counts.daily_limit, 1);
    EXPECT_EQ(plan.counts.phone_needed, 1);
}

// gbk_number keeps the stored bytes that are sent to the service, while the key holds the same
// number in UTF-8.
TEST(RefreshPlan, GbkNumbersAreAskedAsStoredAndKeptInUtf8) {
    const RefreshPlan plan = plan_refresh({row(gbk("单号"), "中通")}, FollowBook{}, kNow);
    ASSERT_EQ(plan.asks.size(), 1u);
    EXPECT_EQ(plan.asks[0].gbk_number, gbk("单号"));
    EXPECT_EQ(plan.asks[0].key.number, "单号");
}

} // namespace
} // namespace kesvane
