// The settings file under the configuration values: precedence, what is
// told about lines that cannot be used, and the typed values read from them.
#include "config/config.h"
#include "config/config_file.h"
#include "config/settings.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kesvane {
namespace {

namespace fs = std::filesystem;

// The environment variables' names as the README lists them ("Names:
// `PUBLISHER_SITE_URL`, ..."), each to be written after KESVANE_.
std::vector<std::string> documented_variables() {
    // KESVANE_SOURCE_DIR points at the source tree. If the README cannot be opened, the text is
    // empty, "Names: " is not found and the list comes back empty, which the first test then
    // reports as a count mismatch.
    std::ifstream file(std::string(KESVANE_SOURCE_DIR) + "/README.md");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const size_t start = text.find("Names: ");
    // If no blank line follows, end is npos and the substr below runs to the end of the text.
    const size_t end = text.find("\n\n", start);
    std::vector<std::string> names;
    if (start == std::string::npos) {
        return names;
    }
    const std::string list = text.substr(start, end - start);
    // Walks backquote pairs: the text between one backquote and the next is a candidate, and the
    // search resumes after the closing one.
    for (size_t open = list.find('`'); open != std::string::npos;) {
        const size_t close = list.find('`', open + 1);
        const std::string name = list.substr(open + 1, close - open - 1);
        // `classic`, `on` and the like are the values' words, not names.
        if (!name.empty() && std::isupper(static_cast<unsigned char>(name[0]))) {
            names.push_back(name);
        }
        open = list.find('`', close + 1);
    }
    return names;
}

std::string upper(std::string text) {
    // Each byte goes through unsigned char because toupper and tolower are undefined for negative
    // values other than EOF.
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Splits on '\n' without a trailing empty piece: "a\nb\n" gives {"a", "b"}, "a" gives {"a"}, and
// empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// Each test gets a fresh folder from mkdtemp, with the user settings folder and both system
// folders inside it, and removes it afterwards.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kesvane-settings-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so pattern holds the new folder's name afterwards.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        env.unset_program_values();
        // The machine's own /etc/xdg stays out of the cases.
        env.set_all({{"XDG_CONFIG_HOME", root_},
                     {"XDG_CONFIG_DIRS", root_ + "/system-a:" + root_ + "/system-b"}});
        // This is where settings_file_path puts the user file for this XDG_CONFIG_HOME, as the
        // last test shows for "/elsewhere".
        file_ = root_ + "/kesvane/kesvane.conf";
    }
    void TearDown() override {
        // The secret key is set by a call, not by the environment, so it is cleared here to keep
        // it from carrying into later tests.
        set_secret_query_key("");
        fs::remove_all(root_);
    }
    void write(const std::string& text, const std::string& file = {}) {
        // An empty file argument means the user file. Missing folders are made first, and binary
        // mode writes CR, LF and byte-order-mark bytes exactly as given.
        const std::string path = file.empty() ? file_ : file;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Reloads the values and returns what was told on standard error.
    std::string reload() {
        ::testing::internal::CaptureStderr();
        // Capture must begin before reload_config so that what it prints to standard error is
        // caught.
        reload_config();
        return ::testing::internal::GetCapturedStderr();
    }

    testing::ScopedEnv env;
    std::string root_;
    std::string file_;
};

// The README's list and config_value_specs() must have the same number of entries, and each
// documented name in small letters must be a table name. Setting just that one variable must
// change only its own value and mark it as coming from the environment.
TEST_F(SettingsFileTest, EachDocumentedVariableSetsItsValueAlone) {
    const std::vector<std::string> documented = documented_variables();
    std::vector<std::string> names;
    for (const ConfigValueSpec& row : config_value_specs()) {
        names.emplace_back(row.name);
    }
    ASSERT_EQ(documented.size(), names.size()) << "a value missing from the README or the table";
    for (const std::string& variable : documented) {
        SCOPED_TRACE(variable);
        // The settings file's name is the variable's in small letters.
        EXPECT_NE(std::find(names.begin(), names.end(), lower(variable)), names.end());
        // Declared inside the loop, so each pass sets its variable through its own ScopedEnv.
        testing::ScopedEnv one;
        one.set("KESVANE_" + variable, "set-by-" + variable);
        for (const ConfigValueSpec& row : config_value_specs()) {
            if (lower(variable) == row.name) {
                EXPECT_EQ(config().*row.member, "set-by-" + variable);
                EXPECT_EQ(config_value_source(row.name), ConfigSource::environment);
            } else {
                EXPECT_EQ(config().*row.member, row.built_in) << row.name << " changed too";
            }
        }
    }
}

TEST_F(SettingsFileTest, EnvironmentWinsOverFileAndFileOverBuiltIn) {
    // Every value: one set in the file only, one in both, one in neither.
    std::string text;
    const auto specs = config_value_specs();
    for (size_t i = 0; i < specs.size(); ++i) {
        // i % 3 picks the layers: 0 is file only, 1 is file and environment, 2 is neither. For i =
        // 4 the file says from-file-4 and the environment says from-env-4, and the environment's
        // value is expected.
        if (i % 3 != 2) {
            text += std::string(specs[i].name) + " = from-file-" + std::to_string(i) + "\n";
        }
        if (i % 3 == 1) {
            env.set("KESVANE_" + upper(specs[i].name), "from-env-" + std::to_string(i));
        }
    }
    write(text);
    // Every name written is a known one, so reload tells nothing.
    EXPECT_EQ(reload(), "");
    for (size_t i = 0; i < specs.size(); ++i) {
        const std::string expected = i % 3 == 0   ? "from-file-" + std::to_string(i)
                                     : i % 3 == 1 ? "from-env-" + std::to_string(i)
                                                  : std::string(specs[i].built_in);
        EXPECT_EQ(config().*specs[i].member, expected) << specs[i].name;
    }
}

// environment > user file > secret store (the key only) > system files (the
// first folder of XDG_CONFIG_DIRS first) > built-in, and each value says
// where it came from.
TEST_F(SettingsFileTest, LayersFromEnvironmentDownToBuiltIn) {
    // System folder a sets query_road, sto_query_url, ems_site_url and the query key. Folder b
    // sets query_road, sto_query_url and taobao_sid. The user file sets sto_query_url and
    // kuaidi100_customer.
    write("query_road = web\nsto_query_url = http://system-a\nems_site_url = http://system-a\n"
          "kuaidi100_query_key = system-key\n",
          root_ + "/system-a/kesvane/kesvane.conf");
    write("query_road = account\nsto_query_url = http://system-b\ntaobao_sid = system-b\n",
          root_ + "/system-b/kesvane/kesvane.conf");
    write("sto_query_url = http://user\nkuaidi100_customer = user-customer\n");
    env.set("KESVANE_EMS_SITE_URL", "http://env");
    EXPECT_EQ(reload(), "");
    // The secret key is set after the reload, yet the table below still expects it, with source
    // secret_store.
    set_secret_query_key("secret-key");

    struct Case {
        const char* name;
        std::string Config::*member;
        std::string value;
        ConfigSource source;
    };
    // ems_site_url comes from the environment over system a, and sto_query_url from the user file
    // over both system files. The query key comes from the secret store over system a. query_road
    // is web because system a, first in XDG_CONFIG_DIRS, wins over b. taobao_sid comes from b, the
    // only file that sets it. The two follow values are built in.
    for (const Case& c : {
             Case{"ems_site_url", &Config::ems_site_url, "http://env", ConfigSource::environment},
             Case{"sto_query_url", &Config::sto_query_url, "http://user", ConfigSource::user_file},
             Case{"kuaidi100_customer", &Config::kuaidi100_customer, "user-customer",
                  ConfigSource::user_file},
             Case{"kuaidi100_query_key", &Config::kuaidi100_query_key, "secret-key",
                  ConfigSource::secret_store},
             Case{"query_road", &Config::query_road, "web", ConfigSource::system_file},
             Case{"taobao_sid", &Config::taobao_sid, "system-b", ConfigSource::system_file},
             Case{"follow_notifications", &Config::follow_notifications, "on",
                  ConfigSource::built_in},
             Case{"follow_auto_refresh", &Config::follow_auto_refresh, "off",
                  ConfigSource::built_in},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(config().*c.member, c.value);
        EXPECT_EQ(config_value_source(c.name), c.source);
    }

    // Without the secret store's key, the system file's comes through; the
    // user's own key wins over the store's.
    set_secret_query_key("");
    EXPECT_EQ(config().kuaidi100_query_key, "system-key");
    // This write replaces the whole user file with the one key line.
    write("kuaidi100_query_key = user-key\n");
    set_secret_query_key("secret-key");
    EXPECT_EQ(config().kuaidi100_query_key, "user-key");
}

// The same spellings switch every switch, wherever they are written.
TEST(TypedSettings, SwitchSpellings) {
    struct Case {
        const char* text;
        std::optional<bool> on;
    };
    // Spellings are trimmed and compared without regard to letter case. "o n" with an inner blank,
    // "2" and empty text are not switch spellings.
    for (const Case& c :
         {Case{"on", true}, Case{"ON", true}, Case{" Yes ", true}, Case{"1", true},
          Case{"True", true}, Case{"off", false}, Case{"Off", false}, Case{"no", false},
          Case{"0", false}, Case{"FALSE", false}, Case{"", std::nullopt},
          Case{"maybe", std::nullopt}, Case{"o n", std::nullopt}, Case{"2", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(switch_from_text(c.text), c.on);
        // The Config is filled from the built-in table first, so only the two switches differ from
        // the built-in values.
        Config text;
        for (const ConfigValueSpec& row : config_value_specs()) {
            text.*row.member = row.built_in;
        }
        text.follow_auto_refresh = c.text;
        text.follow_notifications = c.text;
        const FollowSettings follow = typed_settings(text).follow;
        // A spelling no switch knows leaves the built-in value: off, on.
        EXPECT_EQ(follow.auto_refresh, c.on.value_or(false));
        EXPECT_EQ(follow.notifications, c.on.value_or(true));
    }
}

// Numbers are held within what the program can live with; what is no number
// takes the built-in value.
TEST(TypedSettings, NumbersAreClamped) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    struct Case {
        const char* text;
        seconds interval;
        milliseconds pause;
    };
    // The interval is held to 1..86400 seconds and the pause to 0..60000 ms. Numbers with more
    // digits than a 64-bit integer holds are clamped to the nearer bound rather than rejected.
    // Blanks around a number are allowed, and text with a unit or letters falls back to 3600 s and
    // 1000 ms.
    for (const Case& c : {
             Case{"3", seconds(3), milliseconds(3)},
             Case{" 250 ", seconds(250), milliseconds(250)},
             Case{"0", seconds(1), milliseconds(0)},
             Case{"-5", seconds(1), milliseconds(0)},
             Case{"86401", seconds(86400), milliseconds(60000)},
             Case{"99999999999999999999999", seconds(86400), milliseconds(60000)},
             Case{"-99999999999999999999999", seconds(1), milliseconds(0)},
             Case{"", seconds(3600), milliseconds(1000)},
             Case{"12s", seconds(3600), milliseconds(1000)},
             Case{"ten", seconds(3600), milliseconds(1000)},
         }) {
        SCOPED_TRACE(c.text);
        Config text;
        for (const ConfigValueSpec& row : config_value_specs()) {
            text.*row.member = row.built_in;
        }
        text.follow_refresh_interval_seconds = c.text;
        text.follow_request_pause_milliseconds = c.text;
        const FollowSettings follow = typed_settings(text).follow;
        EXPECT_EQ(follow.refresh_interval, c.interval);
        EXPECT_EQ(follow.request_pause, c.pause);
    }
}

// The road as chosen and as a query takes it: a choice stands; without one
// a complete account chooses the account road.
TEST(TypedSettings, RoadEnum) {
    struct Case {
        const char* road;
        const char* customer;
        const char* key;
        QueryRoad chosen;
        QueryRoad in_force;
    };
    // The road text is trimmed and compared without regard to letter case, and unknown text counts
    // as not chosen. road() returns the chosen road; without one it returns account when both
    // customer and key are non-empty, else classic.
    for (const Case& c : {
             Case{"", "", "", QueryRoad::not_chosen, QueryRoad::classic},
             Case{"", "C1", "", QueryRoad::not_chosen, QueryRoad::classic},
             Case{"", "C1", "K1", QueryRoad::not_chosen, QueryRoad::account},
             Case{"nonsense", "C1", "K1", QueryRoad::not_chosen, QueryRoad::account},
             Case{" Classic ", "C1", "K1", QueryRoad::classic, QueryRoad::classic},
             Case{"WEB", "", "", QueryRoad::web, QueryRoad::web},
             Case{"account", "", "", QueryRoad::account, QueryRoad::account},
         }) {
        SCOPED_TRACE(std::string(c.road) + "/" + c.customer + "/" + c.key);
        Config text;
        text.query_road = c.road;
        text.kuaidi100_customer = c.customer;
        text.kuaidi100_query_key = c.key;
        const Settings settings = typed_settings(text);
        EXPECT_EQ(settings.chosen_road, c.chosen);
        EXPECT_EQ(settings.road(), c.in_force);
        EXPECT_EQ(settings.account.set(), *c.customer != '\0' && *c.key != '\0');
    }
}

// The typed values come from the same layers: environment > user file >
// secret store (the key only) > system files > built-in.
TEST_F(SettingsFileTest, TypedValuesFollowTheLayers) {
    // System a holds web, yes, system-key, 600 and system-customer. The user file overrides the
    // road with "Account" and the interval with 0, which is clamped to 1 second.
    write("query_road = web\nfollow_auto_refresh = yes\nkuaidi100_query_key = system-key\n"
          "follow_refresh_interval_seconds = 600\nkuaidi100_customer = system-customer\n",
          root_ + "/system-a/kesvane/kesvane.conf");
    write("query_road = Account\nfollow_refresh_interval_seconds = 0\n");
    set_secret_query_key("secret-key");
    Settings settings = read_settings();
    EXPECT_EQ(settings.chosen_road, QueryRoad::account);
    // The customer comes from system a, and the key from the secret store over system a's key.
    EXPECT_EQ(settings.account, (PollAccount{"system-customer", "secret-key"}));
    EXPECT_TRUE(settings.follow.auto_refresh);
    EXPECT_EQ(settings.follow.refresh_interval, std::chrono::seconds(1));

    // Environment values override both files and the secret store: OFF turns auto refresh off,
    // classic overrides the user's Account, and env-key overrides secret-key.
    env.set_all({{"KESVANE_FOLLOW_AUTO_REFRESH", "OFF"},
                 {"KESVANE_QUERY_ROAD", "classic"},
                 {"KESVANE_KUAIDI100_QUERY_KEY", "env-key"}});
    settings = read_settings();
    EXPECT_FALSE(settings.follow.auto_refresh);
    EXPECT_EQ(settings.road(), QueryRoad::classic);
    EXPECT_EQ(settings.account.key, "env-key");

    // With neither the environment nor the secret store holding a key, and none in the user file,
    // system a's key comes through.
    env.unset("KESVANE_KUAIDI100_QUERY_KEY");
    set_secret_query_key("");
    EXPECT_EQ(read_settings().account.key, "system-key");
}

TEST_F(SettingsFileTest, SystemFoldersFromTheEnvironment) {
    struct Case {
        const char* dirs; // nullptr: unset
        std::vector<std::string> paths;
    };
    // An unset or empty XDG_CONFIG_DIRS means /etc/xdg. Relative entries are dropped, and the rest
    // are joined as written, so "/b/" gives a doubled slash.
    for (const Case& c : {
             Case{nullptr, {"/etc/xdg/kesvane/kesvane.conf"}},
             Case{"", {"/etc/xdg/kesvane/kesvane.conf"}},
             Case{"/a:relative:/b/", {"/a/kesvane/kesvane.conf", "/b//kesvane/kesvane.conf"}},
         }) {
        SCOPED_TRACE(c.dirs ? c.dirs : "(unset)");
        if (c.dirs == nullptr) {
            env.unset("XDG_CONFIG_DIRS");
        } else {
            env.set("XDG_CONFIG_DIRS", c.dirs);
        }
        EXPECT_EQ(system_settings_file_paths(), c.paths);
    }
}

// SetUp writes no file, so reload finds none and prints nothing, and each value stays at its
// built-in with source built_in.
TEST_F(SettingsFileTest, MissingFileIsQuietAndLeavesBuiltInValues) {
    EXPECT_EQ(reload(), "");
    for (const ConfigValueSpec& row : config_value_specs()) {
        EXPECT_EQ(config().*row.member, row.built_in) << row.name;
        EXPECT_EQ(config_value_source(row.name), ConfigSource::built_in) << row.name;
        // Sites are a scheme and a host, without a trailing slash.
        const std::string value = row.built_in;
        // Only names ending in _url are held to the scheme and trailing-slash rule.
        if (std::string_view(row.name).ends_with("_url")) {
            EXPECT_TRUE(value.starts_with("http://") || value.starts_with("https://")) << row.name;
            EXPECT_FALSE(value.ends_with("/")) << row.name;
        }
    }
    // The built-in values the README and the pages' addresses document.
    struct Documented {
        std::string Config::*member;
        const char* value;
    };
    // These are exact expected built-in strings, read after the quiet reload above.
    for (const Documented& d : {
             Documented{&Config::kuaidi100_poll_url, "https://poll.kuaidi100.com"},
             Documented{&Config::taobao_sid, "3c8e1f5a9d0b6e47"},
             Documented{&Config::kuaidi100_sessionid, "D4A7E09B35F2C6185A0E7B3D9F24C6A1"},
             Documented{&Config::kuaidi100_customer, ""},
             Documented{&Config::kuaidi100_query_key, ""},
             Documented{&Config::follow_auto_refresh, "off"},
             Documented{&Config::follow_notifications, "on"},
             Documented{&Config::follow_refresh_interval_seconds, "3600"},
             Documented{&Config::follow_request_pause_milliseconds, "1000"},
             Documented{&Config::follow_keep_in_tray, "off"},
             Documented{&Config::follow_set_aside_days, "7"},
         }) {
        EXPECT_EQ(config().*d.member, d.value);
    }
}

TEST_F(SettingsFileTest, EmptyEnvironmentValueStillWins) {
    write("taobao_sid = from-file\n");
    // A variable set to empty text still counts as set, so it overrides the file's value.
    env.set("KESVANE_TAOBAO_SID", "");
    EXPECT_EQ(reload(), "");
    EXPECT_EQ(config().taobao_sid, "");
}

TEST_F(SettingsFileTest, CommentsSectionsQuotingAndByteOrderMarkAreReadQuietly) {
    // A byte-order mark before the first comment, the ; and # comment lines, an empty line and a
    // [General] header are all passed over. Blanks and CR around names and values are trimmed, and
    // double quotes are removed while the , and ; inside them are kept. Nothing after = gives an
    // empty value.
    write("\xEF\xBB\xBF; a comment\n"
          "# another comment\n"
          "\n"
          "[General]\n"
          "  kuaidi100_api_url =  http://127.0.0.1:18080  \r\n"
          "taobao_referrer_tag = \"a,b;c\"\n"
          "kuaidi100_sessionid=\n");
    EXPECT_EQ(reload(), "");
    EXPECT_EQ(config().kuaidi100_api_url, "http://127.0.0.1:18080");
    EXPECT_EQ(config().taobao_referrer_tag, "a,b;c");
    EXPECT_EQ(config().kuaidi100_sessionid, "");
}

// Each faulty line is told once, with the file and its line number, and the
// lines around it still apply.
TEST_F(SettingsFileTest, FaultyLinesAreToldByLineAndTheRestApplies) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> told; // expected stderr lines, after "kesvane: <file>:"
    };
    // Names are case-sensitive, so a name in capitals counts as unknown. A key under [hosts] is
    // told as hosts/sto_query_url. A lone section header, such as the closing "[x]", is not told.
    const std::vector<Case> cases = {
        {"line without =",
         "kuaidi100_api_url = http://a\nthis is not a setting\nems_site_url = http://e\n",
         {"2: 这一行不是“名称 = 值”的形式，已略过"}},
        {"line with an empty name",
         "kuaidi100_api_url = http://a\n= value\nems_site_url = http://e\n",
         {"2: 这一行不是“名称 = 值”的形式，已略过"}},
        {"unknown key",
         "kuaidi100_api_url = http://a\nems_site_url = http://e\nproxy = x\n",
         {"3: 未知的设置项“proxy”，已略过"}},
        {"name in capitals",
         "KUAIDI100_API_URL = http://wrong\nkuaidi100_api_url = http://a\nems_site_url = "
         "http://e\n",
         {"1: 未知的设置项“KUAIDI100_API_URL”，已略过"}},
        {"key in another section",
         "kuaidi100_api_url = http://a\nems_site_url = http://e\n[hosts]\nsto_query_url = "
         "http://s\n",
         {"4: 未知的设置项“hosts/sto_query_url”，已略过"}},
        {"several faults",
         "oops\nkuaidi100_api_url = http://a\nkey = 1\nems_site_url = http://e\n[x]\n",
         {"1: 这一行不是“名称 = 值”的形式，已略过", "3: 未知的设置项“key”，已略过"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.text);
        const std::vector<std::string> told = lines_of(reload());
        ASSERT_EQ(told.size(), c.told.size());
        for (size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i], "kesvane: " + file_ + ":" + c.told[i]);
        }
        // The good lines around each fault still apply, and sto_query_url stays built in even when
        // it is written under [hosts].
        EXPECT_EQ(config().kuaidi100_api_url, "http://a");
        EXPECT_EQ(config().ems_site_url, "http://e");
        EXPECT_EQ(config().sto_query_url, "http://q1.sto.cn");
    }
}

TEST_F(SettingsFileTest, UnreadableFileIsToldOnceAndEnvironmentStillApplies) {
    // A folder where the file should be cannot be read, even by root.
    fs::create_directories(file_);
    env.set("KESVANE_EMS_SITE_URL", "http://127.0.0.1:1");
    const std::vector<std::string> told = lines_of(reload());
    ASSERT_EQ(told.size(), 1u);
    // rfind(prefix, 0) == 0 checks only that the line starts with the prefix, leaving the reason
    // inside the parentheses unchecked.
    EXPECT_EQ(told[0].rfind("kesvane: " + file_ + ": 无法读取设置文件（", 0), 0u) << told[0];
    // The environment's value still applies, and every other value keeps its built-in.
    EXPECT_EQ(config().ems_site_url, "http://127.0.0.1:1");
    EXPECT_EQ(config().sto_query_url, "http://q1.sto.cn");
}

// An absolute XDG_CONFIG_HOME is used as the folder; when it is relative or unset, the path falls
// back to HOME/.config.
TEST(SettingsFilePath, FollowsXdgConfigHomeElseHome) {
    testing::ScopedEnv env;
    env.set_all({{"HOME", "/home/someone"}, {"XDG_CONFIG_HOME", "/elsewhere"}});
    EXPECT_EQ(settings_file_path(), "/elsewhere/kesvane/kesvane.conf");
    // A relative folder is not a valid XDG_CONFIG_HOME.
    env.set("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(settings_file_path(), "/home/someone/.config/kesvane/kesvane.conf");
    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(settings_file_path(), "/home/someone/.config/kesvane/kesvane.conf");
}

} // namespace
} // namespace kesvane
