// The limits on asking one number, and the words that explain a skip.
#include "saved/follow/ask_limits.h"

#include "text/gbk_codec.h"

#include <algorithm>

namespace kesvane {

// The rules run in a fixed order, so an entry that meets several gets only the first reason. A
// null entry (a key with no book entry) may always be asked.
SkipReason ask_verdict(const FollowEntry* entry, FollowTime now) {
    if (entry == nullptr) {
        return SkipReason::none;
    }
    // signed_at of 0 means no signing time is stored, so the age test is skipped. The test is
    // strict: exactly kSignedFollowTime after signing still asks.
    if (known_stage(*entry) == ParcelStage::signed_for && entry->signed_at != 0 &&
        now - entry->signed_at > kSignedFollowTime) {
        return SkipReason::signed_long_ago;
    }
    if (entry->phone_refused) {
        // A refused phone blocks every ask until set_phone_tail stores a different tail, whatever
        // the time.
        return SkipReason::phone_needed;
    }
    int in_window = 0;
    FollowTime last = 0;
    for (const FollowTime ask : entry->asks) {
        // An ask dated after `now` is taken as made at `now`, so it counts in the window and makes
        // `last` equal `now`, giving asked_recently.
        const FollowTime at = std::min(ask, now);
        if (now - at < kAskWindow) {
            ++in_window;
        }
        last = std::max(last, at);
    }
    // With kAsksPerWindow at 40, the 40th ask inside the last 24 hours already blocks the next
    // one.
    if (in_window >= kAsksPerWindow) {
        return SkipReason::daily_limit;
    }
    // Example: now 100000 and the latest ask at 99000 give 1000 < 1800, so asked_recently; at
    // 98200 the gap is exactly 1800 and the ask goes ahead.
    if (!entry->asks.empty() && now - last < kAskInterval) {
        return SkipReason::asked_recently;
    }
    return SkipReason::none;
}

std::string skip_words(SkipReason reason) {
    switch (reason) {
    case SkipReason::none:
        // Empty text for none, so a row that is asked gets no tooltip.
        return {};
    case SkipReason::asked_recently:
        return gbk("30 分钟内已查询");
    case SkipReason::daily_limit:
        return gbk("24 小时内已查询 40 次");
    case SkipReason::signed_long_ago:
        return gbk("已签收一天以上，不再查询");
    case SkipReason::phone_needed:
        return gbk("请填写寄件人或收件人手机号后四位");
    case SkipReason::not_followed:
        return gbk("该快递公司不能自动查询");
    }
    // Reached only when `reason` holds a value that no case names.
    return {};
}

void SkipCounts::add(SkipReason reason) {
    switch (reason) {
    // none counts nowhere, so total() equals the number of reasons added that are not none.
    case SkipReason::none:
        break;
    case SkipReason::asked_recently:
        ++asked_recently;
        break;
    case SkipReason::daily_limit:
        ++daily_limit;
        break;
    case SkipReason::signed_long_ago:
        ++signed_long_ago;
        break;
    case SkipReason::phone_needed:
        ++phone_needed;
        break;
    case SkipReason::not_followed:
        ++not_followed;
        break;
    }
}

void SkipCounts::add(const SkipCounts& other) {
    asked_recently += other.asked_recently;
    daily_limit += other.daily_limit;
    signed_long_ago += other.signed_long_ago;
    phone_needed += other.phone_needed;
    not_followed += other.not_followed;
}

int SkipCounts::total() const {
    return asked_recently + daily_limit + signed_long_ago + phone_needed + not_followed;
}

} // namespace kesvane
