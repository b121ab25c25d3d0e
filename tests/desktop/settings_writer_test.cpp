// Saving from the settings window: the user's lines stay, the changed names
// change, and the file is replaced whole with the owner alone able to read it.
#include "config/config.h"
#include "config/config_file.h"
#include "config/settings_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kesvane {
namespace {

namespace fs = std::filesystem;

TEST(SettingsWriter, ChangesKeepTheUsersLines) {
    struct Case {
        const char* what;
        std::string before;
        SettingsChanges changes;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"empty file", "", {{"query_road", "web"}}, "query_road = web\n"},
        {"replaced in place, comments kept",
         "; mine\nquery_road=classic # old\n\nsto_query_url = http://x\n",
         {{"query_road", "account"}},
         "; mine\nquery_road = account\n\nsto_query_url = http://x\n"},
        {"removed, duplicates too",
         "a = 1\nkuaidi100_query_key = k\nkuaidi100_query_key = j\n",
         {{"kuaidi100_query_key", std::nullopt}},
         "a = 1\n"},
        {"added before another section",
         "[General]\nems_site_url = http://e\n[Other]\nquery_road = x\n",
         {{"query_road", "web"}},
         "[General]\nems_site_url = http://e\nquery_road = web\n[Other]\nquery_road = x\n"},
        {"no end of line at the end",
         "ems_site_url = http://e",
         {{"follow_auto_refresh", "on"}},
         "ems_site_url = http://e\nfollow_auto_refresh = on\n"},
        {"a value that needs quoting",
         "",
         {{"kuaidi100_customer", "a b,\"c\""}},
         "kuaidi100_customer = \"a b,\\\"c\\\"\"\n"},
        {"removing what is not there", "a = 1\n", {{"b", std::nullopt}}, "a = 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(apply_settings_changes(c.before, c.changes), c.after);
    }
}

class SettingsFileUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kesvane-writer-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        path_ = root_ + "/kesvane/kesvane.conf";
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    mode_t mode() const {
        struct stat st {};
        return ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    std::string root_;
    std::string path_;
};

TEST_F(SettingsFileUpdate, WritesAFileOnlyTheOwnerReads) {
    ASSERT_TRUE(update_settings_file(path_, {{"query_road", "web"}}));
    EXPECT_EQ(read(), "query_road = web\n");
    EXPECT_EQ(mode(), 0600u);

    // An existing file readable by all becomes the owner's alone, and what
    // QSettings reads back is what was written.
    fs::permissions(path_, fs::perms(0644));
    ASSERT_TRUE(update_settings_file(path_, {{"kuaidi100_customer", "a b,\"c\""}}));
    EXPECT_EQ(mode(), 0600u);
    const char* names[] = {"query_road", "kuaidi100_customer"};
    const SettingsFile back = read_settings_file(path_, names);
    EXPECT_TRUE(back.problems.empty());
    EXPECT_EQ(back.values.at("query_road"), "web");
    EXPECT_EQ(back.values.at("kuaidi100_customer"), "a b,\"c\"");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ + "/kesvane"), fs::directory_iterator()),
              1);
}

TEST_F(SettingsFileUpdate, AFolderInTheWayFailsWithItsCauseAndLeavesNothing) {
    fs::create_directories(path_);
    const Done written = update_settings_file(path_, {{"query_road", "web"}});
    ASSERT_FALSE(written);
    EXPECT_NE(written.failure().detail.find(path_), std::string::npos);
    EXPECT_TRUE(fs::is_directory(path_));
}

} // namespace
} // namespace kesvane
