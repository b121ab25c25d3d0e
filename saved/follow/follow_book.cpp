// Entries of the follow book and the change an answer makes to one.
#include "saved/follow/follow_book.h"

#include "saved/follow/phone_tail.h"

#include <algorithm>
#include <chrono>

namespace kesvane {

namespace {

constexpr FollowTime kChinaOffset = 8 * 60 * 60;

// The caller must keep at + count within text; parse_event_time checks the length is 19 first. On
// a non-digit it returns false, and `value` keeps the digits read so far.
bool digits_at(std::string_view text, size_t at, size_t count, int& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
FollowTime days_from_civil(int year, int month, int day) {
    // The date is not checked here; parse_event_time calls this only after date.ok().
    const auto date = std::chrono::year_month_day(std::chrono::year(year),
                                                  std::chrono::month(static_cast<unsigned>(month)),
                                                  std::chrono::day(static_cast<unsigned>(day)));
    return std::chrono::sys_days(date).time_since_epoch().count();
}

} // namespace

FollowTime system_follow_time() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Worked example: "1970-01-01 08:00:00" gives 0 days and 8 * 3600 = 28800 seconds, and subtracting
// kChinaOffset gives 0.
std::optional<FollowTime> parse_event_time(std::string_view text) {
    // "YYYY-MM-DD HH:MM:SS"
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    int year, month, day, hour, minute, second;
    if (!digits_at(text, 0, 4, year) || !digits_at(text, 5, 2, month) ||
        !digits_at(text, 8, 2, day) || !digits_at(text, 11, 2, hour) ||
        !digits_at(text, 14, 2, minute) || !digits_at(text, 17, 2, second)) {
        return std::nullopt;
    }
    const auto date = std::chrono::year_month_day(std::chrono::year(year),
                                                  std::chrono::month(static_cast<unsigned>(month)),
                                                  std::chrono::day(static_cast<unsigned>(day)));
    // date.ok() rejects days such as "2023-02-30"; a leap second ":60" is rejected too.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
           kChinaOffset;
}

ParcelStage known_stage(const FollowEntry& entry) {
    // An entry counts as not_queried only when it has no state and was never fetched. A fetched
    // history with an empty state goes to stage_of_service_state("") and shows as unknown.
    if (entry.service_state.empty() && entry.fetched_at == 0) {
        return ParcelStage::not_queried;
    }
    return stage_of_service_state(entry.service_state);
}

ParcelStage shown_stage(const FollowEntry& entry) {
    // A failure only changes what is shown; known_stage still gives the last history's stage,
    // which ask_verdict and record_answer use.
    if (!entry.failure.empty()) {
        return ParcelStage::query_failed;
    }
    return known_stage(entry);
}

bool set_phone_tail(FollowEntry& entry, std::string_view tail) {
    if (!tail.empty() && !valid_phone_tail(tail)) {
        return false;
    }
    // Only a different tail clears phone_refused. Storing the same tail again leaves the refusal,
    // so ask_verdict keeps answering phone_needed.
    if (entry.phone_tail != tail) {
        entry.phone_tail = std::string(tail);
        entry.phone_refused = false;
    }
    return true;
}

void trim_asks(FollowEntry& entry, FollowTime now) {
    // Clamping comes before the erase, so an ask dated in the future becomes `now` and is kept.
    // The sort follows because clamping can reorder asks.
    for (FollowTime& ask : entry.asks) {
        ask = std::min(ask, now);
    }
    // Example with now 100000: an ask at 13600 is exactly 86400 old and is dropped, while 13601
    // stays. This matches ask_verdict's strict < test.
    std::erase_if(entry.asks, [now](FollowTime ask) { return now - ask >= kAskWindow; });
    std::sort(entry.asks.begin(), entry.asks.end());
}

void note_ask(FollowEntry& entry, FollowTime now) {
    trim_asks(entry, now);
    // Every ask left is at most `now`, so appending `now` keeps asks oldest first.
    entry.asks.push_back(now);
}

AnswerEffect record_reply(FollowEntry& entry, const PollReply& reply, std::string_view body,
                          FollowTime now) {
    note_ask(entry, now);
    return record_answer(entry, reply, body, now);
}

AnswerEffect record_answer(FollowEntry& entry, const PollReply& reply, std::string_view body,
                           FollowTime now) {
    AnswerEffect effect;
    effect.before = known_stage(entry);
    // checked_at is set whatever the outcome; merge_books uses it to pick the newer copy.
    entry.checked_at = now;

    const ParcelState state = parcel_state_of(reply);
    // A failure leaves service_state, reply_body, fetched_at and signed_at alone, so the last
    // history can still be shown. Because after equals before, no notice follows.
    if (state.stage == ParcelStage::query_failed) {
        entry.failure = state.failure;
        entry.phone_refused = state.phone_refused;
        effect.after = effect.before;
        return effect;
    }
    entry.failure.clear();
    entry.phone_refused = false;
    entry.service_state = state.service_state;
    entry.latest_time = state.latest_time;
    entry.latest_text = state.latest_text;
    entry.reply_body = std::string(body);
    entry.fetched_at = now;
    effect.after = state.stage;
    if (effect.after == ParcelStage::signed_for) {
        // The first time the entry is seen signed fixes signed_at. The event time is used only
        // when it parses, is positive and is not after `now`; otherwise `now` is used.
        if (entry.signed_at == 0) {
            const auto event = parse_event_time(state.latest_time);
            entry.signed_at = event && *event > 0 && *event <= now ? *event : now;
        }
    } else {
        // Any stage other than signed_for resets signed_at, so a later signing takes a new time.
        entry.signed_at = 0;
    }
    effect.notice = deserves_notice(effect.before, effect.after);
    return effect;
}

void merge_books(FollowBook& book, const FollowBook& other) {
    for (const auto& [key, theirs] : other.entries) {
        // A key the book lacks gets theirs copied whole, asks included.
        const auto [found, added] = book.entries.try_emplace(key, theirs);
        if (added) {
            continue;
        }
        FollowEntry& mine = found->second;
        // The asks are moved out first because `mine = theirs` would replace them. On equal
        // checked_at, mine stays.
        std::vector<FollowTime> asks = std::move(mine.asks);
        asks.insert(asks.end(), theirs.asks.begin(), theirs.asks.end());
        if (theirs.checked_at > mine.checked_at) {
            mine = theirs;
        }
        std::sort(asks.begin(), asks.end());
        // Equal times from the two copies count once, e.g. {10, 20} and {20, 30} merge to {10, 20,
        // 30}.
        asks.erase(std::unique(asks.begin(), asks.end()), asks.end());
        mine.asks = std::move(asks);
    }
}

void keep_only(FollowBook& book, const std::set<FollowKey>& keep) {
    std::erase_if(book.entries, [&keep](const auto& item) { return !keep.contains(item.first); });
}

} // namespace kesvane
