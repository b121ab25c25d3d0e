// Outside hosts and fixed values, built in. Each can be overridden by the
// settings file (see config_file.h) under its name, and by an environment
// variable named KESVANE_ plus the name in capitals, which is how the tests
// and the offline demo point the program at the stand-in sites on 127.0.0.1.
// A value is looked for in the environment, then the user's settings file,
// then (for the query key only) the desktop's secret store, then the
// system-wide settings files, and last the built-in value.
#pragma once

#include "config/config_values.h"
#include "text/outcome.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesvane {

// The values in force; read from the environment and the settings file on
// first use. Problems with the file are told on standard error. Only the
// window layer reads them, through read_settings (settings.h), and hands
// them on.
const Config& config();

// What the last reading of the settings file could not use; the same as
// told on standard error.
std::vector<Failure> config_problems();

// Reads the environment and the settings file again (tests change them
// between cases).
void reload_config();

// Where the value in force came from.
enum class ConfigSource { environment, user_file, secret_store, system_file, built_in };
// Unknown names give built_in.
ConfigSource config_value_source(std::string_view name);

// Reads KESVANE_KUAIDI100_QUERY_KEY and takes it out of the environment, so
// that no child process (the browser's helpers, xdg-open) inherits the key;
// the value keeps standing as the environment's. Called once at start,
// before any thread or child process exists.
void take_query_key_from_environment();

// The query key read from the desktop's secret store (empty: none there).
// It stands below the environment and the user's file and above the system
// files; setting it reads the configuration again.
void set_secret_query_key(const std::string& key);

} // namespace kesvane
