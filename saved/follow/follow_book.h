// What the program knows of each followed parcel between runs: the book of
// entries, one per number and courier, and how an answer of the service
// changes an entry.
#pragma once

#include "kuaidi100/poll_reply.h"
#include "saved/follow/parcel_state.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kesvane {

// Seconds since 1970-01-01 00:00 UTC. Every function here is given the time
// instead of reading a clock, so that tests set it.
using FollowTime = std::int64_t;
using FollowClock = std::function<FollowTime()>;

// The system clock; what the program hands to the functions here.
FollowTime system_follow_time();

inline constexpr FollowTime kAskWindow = 24 * 60 * 60;

struct FollowKey {
    std::string number;       // UTF-8 (the stored GBK number converted)
    std::string company_code; // kuaidi100's code, as the catalogue writes it
    auto operator<=>(const FollowKey&) const = default;
    bool operator==(const FollowKey&) const = default;
};

// Texts are UTF-8: they come from the service's replies and go to a JSON
// file.
struct FollowEntry {
    // The last answer that held a history; service_state empty when none.
    std::string service_state;
    std::string latest_time;
    std::string latest_text;
    // Time of the last ask, whatever came of it; 0 when never asked.
    FollowTime checked_at = 0;
    // Why the last ask failed; empty when it brought a history.
    std::string failure;
    // Four ASCII digits or empty.
    std::string phone_tail;
    // The last answer refused the phone tail (or its absence); cleared when
    // a tail is set.
    bool phone_refused = false;
    // The body of the last answer that held a history, and when it came: a
    // history can be shown again without asking.
    std::string reply_body;
    FollowTime fetched_at = 0;
    // When the parcel was signed for (its event time, else when the program
    // first saw it signed); 0 while it is not signed.
    FollowTime signed_at = 0;
    // Times of the asks of the last 24 hours, oldest first.
    std::vector<FollowTime> asks;

    bool operator==(const FollowEntry&) const = default;
};

// The known stage (from the last history) and the stage to show, which is
// query_failed while the last ask failed.
ParcelStage known_stage(const FollowEntry& entry);
ParcelStage shown_stage(const FollowEntry& entry);

struct FollowBook {
    std::map<FollowKey, FollowEntry> entries;
    bool operator==(const FollowBook&) const = default;
};

// Sets the phone tail; false, changing nothing, unless it is empty (no
// tail) or valid_phone_tail.
bool set_phone_tail(FollowEntry& entry, std::string_view tail);

struct AnswerEffect {
    ParcelStage before = ParcelStage::not_queried;
    ParcelStage after = ParcelStage::not_queried;
    bool notice = false; // deserves_notice(before, after)
};

// Counts an ask of the entry's number made at `now`, before it is sent: an
// ask stopped on its way, or whose answer never came, counts all the same.
// Asks older than 24 hours are dropped, and times later than `now` (a clock
// set back) are taken as `now`.
void note_ask(FollowEntry& entry, FollowTime now);

// What came of an ask counted with note_ask: as record_reply, without
// counting the ask again; `now` is when the answer came.
AnswerEffect record_answer(FollowEntry& entry, const PollReply& reply, std::string_view body,
                           FollowTime now);

// Records an ask made at `now` and what came of it: `reply` as
// parse_poll_reply read `body` (a reply with outcome no_reply when nothing
// came back, body empty). A history replaces state, latest event, body and
// fetch time and clears the failure; anything else sets the failure and
// keeps the last history. Asks older than 24 hours are dropped, and times
// later than `now` (a clock set back) are taken as `now`.
AnswerEffect record_reply(FollowEntry& entry, const PollReply& reply, std::string_view body,
                          FollowTime now);

// Drops asks older than the 24-hour window before `now`; later ones become
// `now`.
void trim_asks(FollowEntry& entry, FollowTime now);

// Takes in what `other` knows of the same parcels, another copy's book: the
// asks of both count, and for the rest each entry keeps what was answered
// last (its own on a tie). Entries only `other` has come over whole; none is
// dropped.
void merge_books(FollowBook& book, const FollowBook& other);

// Keeps only the entries whose keys are in `keep`.
void keep_only(FollowBook& book, const std::set<FollowKey>& keep);

// "2012-03-18 10:20:31" as the service writes event times, in China's time
// (UTC+8); nullopt when the text is not such a time.
std::optional<FollowTime> parse_event_time(std::string_view text);

} // namespace kesvane
