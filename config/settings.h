// The configuration as the program uses it: the layered values (config.h)
// read once into typed values. The road is an enum, the switches booleans
// that take the same spellings wherever they are written, the numbers
// clamped to ranges the program can live with. The window layer holds the
// values in force and hands them to each subsystem; nothing below it reads
// the configuration by itself.
#pragma once

#include "config/config_values.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kesvane {

enum class QueryRoad {
    not_chosen, // empty or unknown: the road follows from the account
    classic,    // the courier's own roads, as the check list has them
    web,        // kuaidi100's site, web_query_address
    account,    // kuaidi100's signed query with the configured account
};

// "classic", "web" or "account" in any letter case, blanks around ignored;
// anything else is not_chosen.
QueryRoad query_road_from_text(std::string_view text);

// on/true/yes/1 and off/false/no/0, in any letter case, blanks around
// ignored; anything else, the empty text too, is nullopt.
std::optional<bool> switch_from_text(std::string_view text);

// A whole decimal number (blanks around ignored) held within [low, high];
// `otherwise` when the text is no number.
long long number_from_text(std::string_view text, long long otherwise, long long low,
                           long long high);

// A kuaidi100 enterprise account; usable only with both values, since the
// key alone or the customer alone cannot sign anything.
struct PollAccount {
    std::string customer;
    // Secret: it goes into the signature only, never into a text that is
    // sent, shown or logged.
    std::string key;

    bool set() const { return !customer.empty() && !key.empty(); }
    bool operator==(const PollAccount&) const = default;
};

// The built-in value of follow_set_aside_days.
inline constexpr int kDefaultSetAsideDays = 7;

// Following the saved parcels.
struct FollowSettings {
    bool auto_refresh = false;
    bool notifications = true;
    // Between automatic refreshes: from a second (tests) to a day.
    std::chrono::seconds refresh_interval{3600};
    // Between two asks of one refresh, so that the service does not take a
    // refresh of many numbers for a flood: up to a minute.
    std::chrono::milliseconds request_pause{1000};
    // Closing the window leaves the program in the notification area, where
    // the desktop has one; only together with auto_refresh.
    bool keep_in_tray = false;
    // A parcel signed for more than this many days ago leaves the saved
    // list; 0 keeps every one there.
    int set_aside_days = kDefaultSetAsideDays;
    bool operator==(const FollowSettings&) const = default;
};

struct Settings {
    // Every value as written, for the outside hosts and fixed values that go
    // into addresses unchanged.
    Config text;
    QueryRoad chosen_road = QueryRoad::not_chosen;
    PollAccount account;
    FollowSettings follow;

    // The road a query takes: the chosen one; where none is chosen, the
    // account road when the account is set (as before the choice existed),
    // else the classic roads. Never not_chosen.
    QueryRoad road() const;
};

// The typed values of `text`; what cannot be read takes the built-in value.
Settings typed_settings(const Config& text);

// Every layer read again (the environment, the user's file, the key from
// the secret store, the system files, the built-in values), typed.
Settings read_settings();

} // namespace kesvane
