// How often a number may be asked, so that the service does not lock it
// (kuaidi100 asks for half an hour between queries of one number) and an
// account's quota is not spent on parcels that have arrived.
#pragma once

#include "saved/follow/follow_book.h"

#include <string>

namespace kesvane {

enum class SkipReason {
    none,            // ask now
    asked_recently,  // asked within the last 30 minutes
    daily_limit,     // asked 40 times within the last 24 hours
    signed_long_ago, // signed for more than a day ago
    phone_needed,    // the service refused the phone tail; none new was set
    not_followed,    // the courier has no kuaidi100 code (or the row no number)
};

inline constexpr FollowTime kAskInterval = 30 * 60;
inline constexpr int kAsksPerWindow = 40;
inline constexpr FollowTime kSignedFollowTime = 24 * 60 * 60;

// Whether the entry may be asked at `now` (no entry: never asked). The
// rules in the order they are checked: signed for more than a day ago, the
// phone refused, 40 asks in the last 24 hours, an ask within 30 minutes.
// Ask times later than `now` count as made at `now`.
SkipReason ask_verdict(const FollowEntry* entry, FollowTime now);

// The reason in words for the list's tooltip, GBK ("30 分钟内已查询", ...);
// empty for none.
std::string skip_words(SkipReason reason);

struct SkipCounts {
    int asked_recently = 0;
    int daily_limit = 0;
    int signed_long_ago = 0;
    int phone_needed = 0;
    int not_followed = 0;

    void add(SkipReason reason);
    void add(const SkipCounts& other);
    int total() const;
    bool operator==(const SkipCounts&) const = default;
};

} // namespace kesvane
