// Every configuration value as written, one string each: the outside hosts,
// the fixed values sent unchanged, the account and the switches. Code that
// builds addresses takes them as a value; where they come from is
// config.h's and the window layer's business.
#pragma once

#include <span>
#include <string>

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
    // The web road's kuaidi100 site; kuaidi100_site_url stays the classic
    // roads' own.
    std::string kuaidi100_web_url;
    std::string query_road; // "classic", "web", "account"; empty: not chosen
    // Following saved parcels (enterprise account only): "on" or "off".
    std::string follow_auto_refresh;
    std::string follow_notifications;
    // Seconds between automatic refreshes; tests shorten it.
    std::string follow_refresh_interval_seconds;
    // The pause between two asks of one refresh.
    std::string follow_request_pause_milliseconds;
    // With automatic refresh on: closing the window leaves the program
    // refreshing in the notification area. "on" or "off".
    std::string follow_keep_in_tray;
    // Days after which a parcel signed for leaves the saved list; 0: never.
    std::string follow_set_aside_days;
};

struct ConfigValueSpec {
    const char* name;
    const char* built_in;
    std::string Config::*member;
};

// Every value, in the order of Config.
std::span<const ConfigValueSpec> config_value_specs();

} // namespace kesvane
