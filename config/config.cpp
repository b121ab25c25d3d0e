#include "config/config.h"

#include "config/config_file.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace kesvane {

namespace {

// One row a value: its name (lower case in the settings file, KESVANE_ plus
// capitals in the environment), its built-in value and its place.
// clang-format off
constexpr ConfigValueSpec kValues[] = {
    {"publisher_site_url", "http://kesvane.example.org", &Config::publisher_site_url},
    // The classic roads' hosts are the ones they were built with.
    {"kuaidi100_api_url", "http://api.kuaidi100.com", &Config::kuaidi100_api_url},
    {"kuaidi100_site_url", "http://www.kuaidi100.com", &Config::kuaidi100_site_url},
    {"kuaidi100_wap_url", "http://m.kuaidi100.com", &Config::kuaidi100_wap_url},
    {"sto_query_url", "http://q1.sto.cn", &Config::sto_query_url},
    {"china_post_site_url", "http://www.183.com.cn", &Config::china_post_site_url},
    {"ems_site_url", "http://www.ems.com.cn", &Config::ems_site_url},
    {"taobao_wap_url", "http://login.m.taobao.com", &Config::taobao_wap_url},
    {"taobao_referrer_tag", "kesvane", &Config::taobao_referrer_tag},
    {"kuaidi100_api_key", "7f1e4d0a8b6c3e2d", &Config::kuaidi100_api_key},
    {"taobao_sid", "3c8e1f5a9d0b6e47", &Config::taobao_sid},
    {"kuaidi100_sessionid", "D4A7E09B35F2C6185A0E7B3D9F24C6A1", &Config::kuaidi100_sessionid},
    {"kuaidi100_poll_url", "https://poll.kuaidi100.com", &Config::kuaidi100_poll_url},
    {"kuaidi100_customer", "", &Config::kuaidi100_customer},
    {"kuaidi100_query_key", "", &Config::kuaidi100_query_key},
    // Today's roads go over https: the account's key or signature goes with
    // the account and recognition requests.
    {"kuaidi100_autonumber_url", "https://www.kuaidi100.com", &Config::kuaidi100_autonumber_url},
    {"kuaidi100_web_url", "https://www.kuaidi100.com", &Config::kuaidi100_web_url},
    {"query_road", "", &Config::query_road},
    {"follow_auto_refresh", "off", &Config::follow_auto_refresh},
    {"follow_notifications", "on", &Config::follow_notifications},
    {"follow_refresh_interval_seconds", "3600", &Config::follow_refresh_interval_seconds},
    {"follow_request_pause_milliseconds", "1000", &Config::follow_request_pause_milliseconds},
    {"follow_keep_in_tray", "off", &Config::follow_keep_in_tray},
    {"follow_set_aside_days", "7", &Config::follow_set_aside_days},
};
// clang-format on

constexpr const char* kSecretName = "kuaidi100_query_key";
constexpr const char* kSecretVariable = "KESVANE_KUAIDI100_QUERY_KEY";

// The key the environment gave at start, once it has been taken out of the
// environment.
std::optional<std::string> key_from_start;

const char* from_environment(const char* name) {
    std::string variable = "KESVANE_";
    for (const char* c = name; *c != '\0'; ++c) {
        variable += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr && key_from_start && variable == kSecretVariable) {
        return key_from_start->c_str();
    }
    return value;
}

std::vector<Failure> last_problems;
std::string secret_query_key;
std::vector<std::pair<std::string, ConfigSource>> last_sources;

SettingsFile read_told(const std::string& path, const std::vector<const char*>& names) {
    SettingsFile file = read_settings_file(path, names);
    // Told on standard error, where a user who set up the file looks.
    for (const Failure& problem : file.problems) {
        std::fprintf(stderr, "kesvane: %s\n", problem.detail.c_str());
    }
    return file;
}

// The environment wins over the user's file, the user's file over the
// secret store, the secret store over the system files (the first folder of
// $XDG_CONFIG_DIRS over later ones), and all of them over the built-in value.
Config read_config() {
    std::vector<const char*> names;
    for (const ConfigValueSpec& row : kValues) {
        names.push_back(row.name);
    }
    SettingsFile user = read_told(settings_file_path(), names);
    std::map<std::string, std::string> system;
    const std::vector<std::string> system_paths = system_settings_file_paths();
    for (auto path = system_paths.rbegin(); path != system_paths.rend(); ++path) {
        SettingsFile file = read_told(*path, names);
        for (auto& [name, value] : file.values) {
            system[name] = std::move(value);
        }
        user.problems.insert(user.problems.end(), file.problems.begin(), file.problems.end());
    }
    last_problems = std::move(user.problems);
    last_sources.clear();
    Config c;
    for (const ConfigValueSpec& row : kValues) {
        const auto in_user = user.values.find(row.name);
        const auto in_system = system.find(row.name);
        ConfigSource source = ConfigSource::built_in;
        if (const char* value = from_environment(row.name)) {
            c.*row.member = value;
            source = ConfigSource::environment;
        } else if (in_user != user.values.end()) {
            c.*row.member = in_user->second;
            source = ConfigSource::user_file;
        } else if (row.name == std::string_view(kSecretName) && !secret_query_key.empty()) {
            c.*row.member = secret_query_key;
            source = ConfigSource::secret_store;
        } else if (in_system != system.end()) {
            c.*row.member = in_system->second;
            source = ConfigSource::system_file;
        } else {
            c.*row.member = row.built_in;
        }
        last_sources.emplace_back(row.name, source);
    }
    return c;
}

std::mutex config_mutex;
Config* current_config = nullptr;

} // namespace

const Config& config() {
    std::lock_guard lock(config_mutex);
    if (current_config == nullptr) {
        current_config = new Config(read_config());
    }
    return *current_config;
}

std::vector<Failure> config_problems() {
    std::lock_guard lock(config_mutex);
    return last_problems;
}

std::span<const ConfigValueSpec> config_value_specs() {
    return kValues;
}

void reload_config() {
    std::lock_guard lock(config_mutex);
    // The old values stay alive: a worker may still hold a reference to them.
    current_config = new Config(read_config());
}

ConfigSource config_value_source(std::string_view name) {
    config();
    std::lock_guard lock(config_mutex);
    for (const auto& [known, source] : last_sources) {
        if (known == name) {
            return source;
        }
    }
    return ConfigSource::built_in;
}

void take_query_key_from_environment() {
    std::lock_guard lock(config_mutex);
    if (const char* value = std::getenv(kSecretVariable)) {
        key_from_start = value;
#ifdef _WIN32
        // An empty value takes the variable out on Windows.
        ::_putenv_s(kSecretVariable, "");
#else
        ::unsetenv(kSecretVariable);
#endif
    }
}

void set_secret_query_key(const std::string& key) {
    std::lock_guard lock(config_mutex);
    secret_query_key = key;
    current_config = new Config(read_config());
}

} // namespace kesvane
