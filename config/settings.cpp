// A switch or a number that cannot be read is taken as unset rather than
// refused: the settings file reader already tells about the file, and a
// value the program does not know must not stop queries.
#include "config/settings.h"

#include "config/config.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kesvane {

namespace {

// Strips only spaces and tabs, and lowers ASCII letters byte by byte; other bytes pass unchanged,
// and all-blank text gives "".
std::string trimmed_lower(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    std::string value(text.substr(first, last - first + 1));
    for (char& c : value) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return value;
}

// The built-in value of `name`, typed the same way.
std::string_view built_in(std::string_view name) {
    // A linear scan of the spec table. An unknown name gives an empty view, which switch_from_text
    // reads as nullopt and number_from_text reads as `otherwise`.
    for (const ConfigValueSpec& row : config_value_specs()) {
        if (name == row.name) {
            return row.built_in;
        }
    }
    return {};
}

// An unreadable value falls back to the meaning of the built-in spelling, and to false if that is
// unreadable too. For example, "maybe" takes the built-in meaning.
bool switch_of(const std::string& value, const char* name) {
    if (const std::optional<bool> on = switch_from_text(value)) {
        return *on;
    }
    return switch_from_text(built_in(name)).value_or(false);
}

// The built-in text is parsed first, with 0 as its own fallback. For the interval, "abc" gives the
// built-in seconds and "0" gives 1, the low end.
long long number_of(const std::string& value, const char* name, long long low, long long high) {
    const long long otherwise = number_from_text(built_in(name), 0, low, high);
    return number_from_text(value, otherwise, low, high);
}

} // namespace

QueryRoad query_road_from_text(std::string_view text) {
    const std::string value = trimmed_lower(text);
    if (value == "classic") {
        return QueryRoad::classic;
    }
    if (value == "web") {
        return QueryRoad::web;
    }
    if (value == "account") {
        return QueryRoad::account;
    }
    return QueryRoad::not_chosen;
}

std::optional<bool> switch_from_text(std::string_view text) {
    const std::string value = trimmed_lower(text);
    if (value == "on" || value == "true" || value == "yes" || value == "1") {
        return true;
    }
    if (value == "off" || value == "false" || value == "no" || value == "0") {
        return false;
    }
    return std::nullopt;
}

long long number_from_text(std::string_view text, long long otherwise, long long low,
                           long long high) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos) {
        // Even `otherwise` is clamped, so every return lies within [low, high].
        return std::clamp(otherwise, low, high);
    }
    const std::string_view digits = text.substr(first, last - first + 1);
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // An overlong number is held at the nearer end rather than falling back: twenty 9s give high,
    // and the same with '-' gives low.
    if (error == std::errc::result_out_of_range) {
        return digits.front() == '-' ? low : high;
    }
    // Trailing text such as "12s", or a leading '+', which from_chars refuses, counts as no
    // number.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::clamp(otherwise, low, high);
    }
    return std::clamp(number, low, high);
}

QueryRoad Settings::road() const {
    // An explicit choice wins, even "account" without a usable account.
    if (chosen_road != QueryRoad::not_chosen) {
        return chosen_road;
    }
    // Customer and key both set give account; only one of them gives classic.
    return account.set() ? QueryRoad::account : QueryRoad::classic;
}

Settings typed_settings(const Config& text) {
    Settings settings;
    settings.text = text;
    settings.chosen_road = query_road_from_text(text.query_road);
    settings.account = PollAccount{text.kuaidi100_customer, text.kuaidi100_query_key};
    settings.follow.auto_refresh = switch_of(text.follow_auto_refresh, "follow_auto_refresh");
    settings.follow.notifications = switch_of(text.follow_notifications, "follow_notifications");
    settings.follow.keep_in_tray = switch_of(text.follow_keep_in_tray, "follow_keep_in_tray");
    // The interval is held to 1..86400 seconds, the pause to 0..60000 ms and the days to 0..3650.
    settings.follow.refresh_interval = std::chrono::seconds(number_of(
        text.follow_refresh_interval_seconds, "follow_refresh_interval_seconds", 1, 24 * 60 * 60));
    settings.follow.request_pause = std::chrono::milliseconds(number_of(
        text.follow_request_pause_milliseconds, "follow_request_pause_milliseconds", 0, 60 * 1000));
    settings.follow.set_aside_days =
        static_cast<int>(number_of(text.follow_set_aside_days, "follow_set_aside_days", 0, 3650));
    return settings;
}

Settings read_settings() {
    // The reload must come first, or config() would return the values cached from an earlier
    // reading.
    reload_config();
    return typed_settings(config());
}

} // namespace kesvane
