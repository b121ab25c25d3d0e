// Saving from the settings window: the user's lines stay, the changed names
// change, and the file is replaced whole with the owner alone able to read it.
#include "config/config.h"
#include "config/config_file.h"
#include "config/settings_writer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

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

// Watches a folder and looks at each file the moment it is made or its
// mode changes, on a thread of its own so that it looks while the write is
// still under way.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : folder_(folder) {
        fd_ = inotify_init1(IN_CLOEXEC);
        watch_ = inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO);
        thread_ = std::thread([this] { run(); });
    }
    ~FolderWatch() { stop(); }
    bool watching() const { return fd_ >= 0 && watch_ >= 0; }

    void stop() {
        if (thread_.joinable()) {
            done_ = true;
            thread_.join();
            ::close(fd_);
        }
    }
    // Every mode seen, with the name and the event that showed it.
    const std::vector<std::string>& wrong_modes() const { return wrong_; }
    // Names whose mode was changed after they were made.
    const std::vector<std::string>& narrowed() const { return narrowed_; }
    int files_made() const { return made_; }

private:
    void run() {
        alignas(inotify_event) char buffer[4096];
        while (!done_) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || (event->mask & IN_ISDIR)) {
                    continue;
                }
                const std::string name = event->name;
                struct stat st {};
                if (::stat((folder_ + "/" + name).c_str(), &st) == 0 &&
                    (st.st_mode & 07777) != 0600) {
                    wrong_.push_back(name + " " + std::to_string(st.st_mode & 07777));
                }
                if (event->mask & IN_CREATE) {
                    ++made_;
                    fresh_.insert(name);
                }
                if ((event->mask & IN_ATTRIB) && fresh_.contains(name)) {
                    narrowed_.push_back(name);
                }
            }
        }
    }

    std::string folder_;
    int fd_ = -1;
    int watch_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
    std::set<std::string> fresh_;
    std::vector<std::string> wrong_;
    std::vector<std::string> narrowed_;
    int made_ = 0;
};

TEST_F(SettingsFileUpdate, NoMomentWhenTheFileIsReadableByOthers) {
    const mode_t old_mask = ::umask(022);
    // An older version left the folder and the file readable by all.
    fs::create_directories(root_ + "/kesvane");
    fs::permissions(root_ + "/kesvane", fs::perms(0755));
    std::ofstream(path_) << "query_road = web\n";
    fs::permissions(path_, fs::perms(0644));

    FolderWatch watch(root_ + "/kesvane");
    ASSERT_TRUE(watch.watching());
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(update_settings_file(path_, {{"kuaidi100_customer", std::to_string(round)}}));
    }
    watch.stop();
    ::umask(old_mask);

    EXPECT_GE(watch.files_made(), 20);
    EXPECT_EQ(watch.wrong_modes(), std::vector<std::string>{});
    EXPECT_EQ(watch.narrowed(), std::vector<std::string>{});
    EXPECT_EQ(mode(), 0600u);
    struct stat folder {};
    ASSERT_EQ(::stat((root_ + "/kesvane").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(SettingsFileUpdate, AMissingFolderIsMadeForTheOwnerAlone) {
    const mode_t old_mask = ::umask(022);
    ASSERT_TRUE(update_settings_file(path_, {{"query_road", "web"}}));
    ::umask(old_mask);
    struct stat folder {};
    ASSERT_EQ(::stat((root_ + "/kesvane").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

} // namespace
} // namespace kesvane
