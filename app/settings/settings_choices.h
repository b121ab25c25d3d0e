// What the settings window shows and saves, without widgets: the values in
// force when it opens, and the lines of the settings file its choices make.
#pragma once

#include "config/settings.h"
#include "config/settings_writer.h"

#include <string>

namespace kesvane {

struct SettingsChoices {
    std::string road; // "classic", "web" or "account"
    std::string customer;
    std::string key;
    bool auto_refresh = false;
    bool notifications = true;
    bool keep_in_tray = false;
    int set_aside_days = 7;
};

// What `settings` choose; the road as a query takes it.
SettingsChoices settings_in_force(const Settings& settings);

// Whether the environment fixes the value of `name` (KESVANE_ + capitals).
bool fixed_by_environment(const char* name);

// The file changes that save `choices`: every value the environment does not
// fix, "on"/"off" for the switches, the days for setting aside (the tray's
// switch and the days only when not as built in or set somewhere, so that a
// file saved without touching them reads as before), and the key
// in the file only when `key_in_file` (else it is taken out of the file,
// being kept elsewhere).
SettingsChanges settings_changes(const SettingsChoices& choices, bool key_in_file);

} // namespace kesvane
