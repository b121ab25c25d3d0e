// Outside hosts and fixed values, built in. Each can be overridden by the
// settings file (see config_file.h) under its name, and by an environment
// variable named KESVANE_ plus the name in capitals, which is how the tests
// and the offline demo point the program at the stand-in sites on 127.0.0.1.
// A value is looked for in the environment, then the user's settings file,
// then (for the query key only) the desktop's secret store, then the
// system-wide settings files, and last the built-in value.
#pragma once

#include "text/outcome.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesvane {

struct Config {
    // Scheme and host of each outside site, without a trailing slash.
    std::string publisher_site_url;
    std::string kuaidi100_api_url;
    std::string kuaidi100_site_url;
    std::string kuaidi100_wap_url;
    std::string sto_query_url;
    std::string china_post_site_url;
    std::string ems_site_url;
    std::string taobao_wap_url;
    std::string taobao_referrer_tag;
    // Fixed values sent unchanged.
    std::string kuaidi100_api_key;
    std::string taobao_sid;
    std::string kuaidi100_sessionid;
    // A kuaidi100 enterprise account for its signed query API; the API road
    // takes that exchange only when both the customer and the key are set.
    // The key is a secret: it is sent only inside the signature.
    std::string kuaidi100_poll_url;
    std::string kuaidi100_customer;
    std::string kuaidi100_query_key;
    std::string kuaidi100_autonumber_url;
    std::string query_road; // "classic", "web", "account"; empty: not chosen
    // Following saved parcels (enterprise account only): "on" or "off".
    std::string follow_auto_refresh;
    std::string follow_notifications;
    // Seconds between automatic refreshes; tests shorten it.
    std::string follow_refresh_interval_seconds;
    // The pause between two asks of one refresh.
    std::string follow_request_pause_milliseconds;
};

struct ConfigValueSpec {
    const char* name;
    const char* built_in;
    std::string Config::*member;
};

// Every value, in the order of Config.
std::span<const ConfigValueSpec> config_value_specs();

// The values in force; read from the environment and the settings file on
// first use. Problems with the file are told on standard error.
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

// The query key read from the desktop's secret store (empty: none there).
// It stands below the environment and the user's file and above the system
// files; setting it reads the configuration again.
void set_secret_query_key(const std::string& key);

} // namespace kesvane
