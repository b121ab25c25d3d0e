// The road is saved even when it equals what the account values would choose
// by themselves: once the user has chosen, the choice stands.
#include "app/settings/settings_choices.h"

#include "config/config.h"

namespace kesvane {

namespace {

// Any road other than web or account is saved as "classic".
const char* road_name(QueryRoad road) {
    switch (road) {
    case QueryRoad::web:
        return "web";
    case QueryRoad::account:
        return "account";
    default:
        return "classic";
    }
}

} // namespace

SettingsChoices settings_in_force(const Settings& settings) {
    SettingsChoices choices;
    choices.road = road_name(settings.road());
    choices.customer = settings.account.customer;
    choices.key = settings.account.key;
    choices.auto_refresh = settings.follow.auto_refresh;
    choices.notifications = settings.follow.notifications;
    choices.keep_in_tray = settings.follow.keep_in_tray;
    choices.set_aside_days = settings.follow.set_aside_days;
    return choices;
}

bool fixed_by_environment(const char* name) {
    return config_value_source(name) == ConfigSource::environment;
}

SettingsChanges settings_changes(const SettingsChoices& choices, bool key_in_file) {
    SettingsChanges changes;
    // Names fixed by the environment are skipped entirely, so saving writes no line the
    // environment would override. An empty optional stands for taking the line out, as it does for
    // the key.
    auto put = [&](const char* name, std::optional<std::string> value) {
        if (!fixed_by_environment(name)) {
            changes[name] = std::move(value);
        }
    };
    put("query_road", choices.road);
    // An empty customer removes the line rather than writing an empty value.
    put("kuaidi100_customer",
        choices.customer.empty() ? std::nullopt : std::optional<std::string>(choices.customer));
    // The key goes into the file only when it is meant to be kept there and is not empty;
    // otherwise its line is removed.
    put("kuaidi100_query_key", key_in_file && !choices.key.empty()
                                   ? std::optional<std::string>(choices.key)
                                   : std::nullopt);
    put("follow_auto_refresh", choices.auto_refresh ? "on" : "off");
    put("follow_notifications", choices.notifications ? "on" : "off");
    // For example, with keep_in_tray off and the value still as built in, no line is written at
    // all. If the file or the environment set it, "off" is written.
    if (choices.keep_in_tray ||
        config_value_source("follow_keep_in_tray") != ConfigSource::built_in) {
        put("follow_keep_in_tray", choices.keep_in_tray ? "on" : "off");
    }
    // For example, 10 days writes "10". The default number of days, with no other source, writes
    // nothing, so the file reads the same as before.
    if (choices.set_aside_days != kDefaultSetAsideDays ||
        config_value_source("follow_set_aside_days") != ConfigSource::built_in) {
        put("follow_set_aside_days", std::to_string(choices.set_aside_days));
    }
    return changes;
}

} // namespace kesvane
