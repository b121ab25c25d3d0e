// Where the store file lives.
#include "saved/store/store_location.h"

#include "saved/store/record_store.h"
#include "saved/store/store_startup.h"
#include "tests/store/store_bytes.h"
#include "tests/support/scoped_env.h"

#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kesvane;
using namespace store_test;

namespace {

class StoreLocation : public StoreTest {
protected:
    void TearDown() override {
        set_run_directory("");
        StoreTest::TearDown();
    }

    kesvane::testing::ScopedEnv env;
};

} // namespace

// Runs `check` in a child process without root's right to write anywhere,
// so that folder permissions count; its result is the child's exit code.
template <typename Check> bool as_ordinary_user(Check check) {
    const pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(2);
        }
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(StoreLocation, AnInstalledProgramIsInBinWithItsLibraryFolderBeside) {
    namespace fs = std::filesystem;
    fs::create_directories(folder() + "/usr/bin");
    fs::create_directories(folder() + "/usr/lib/kesvane");
    fs::create_directories(folder() + "/opt/bin");
    fs::create_directories(folder() + "/build/bin");
    fs::create_directories(folder() + "/build/lib/other");
    struct Case {
        std::string program_folder;
        bool installed;
    };
    const Case cases[] = {
        {folder() + "/usr/bin", true},
        {folder() + "/usr/bin/", true},
        {folder() + "/opt/bin", false},   // no lib/kesvane beside
        {folder() + "/build/bin", false}, // a build folder
        {folder() + "/usr/lib", false},   // not named bin
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_installed_program(c.program_folder), c.installed) << c.program_folder;
    }
}

TEST_F(StoreLocation, ThePlaceFollowsTheRulesInOrder) {
    namespace fs = std::filesystem;
    env.set("XDG_DATA_HOME", folder() + "/data");
    const std::string data = folder() + "/data/kesvane";
    fs::create_directories(folder() + "/usr/bin");
    fs::create_directories(folder() + "/usr/lib/kesvane");
    fs::create_directories(folder() + "/portable");
    write_bytes(folder() + "/usr/bin/Danhao.edb", empty_store_template());

    // An installed program uses the data folder, even with a store in bin.
    EXPECT_EQ(choose_store_folder(folder() + "/usr/bin"), data);
    // A writable program folder keeps the store beside the program.
    EXPECT_EQ(choose_store_folder(folder() + "/portable"), folder() + "/portable");
    // No data folder to be had and nothing beside an installed program.
    env.set("XDG_DATA_HOME", folder() + "/portable/Danhao.edb");
    write_bytes(folder() + "/portable/Danhao.edb", "a file where the data folder should be");
    EXPECT_EQ(choose_store_folder(folder() + "/usr/bin"), "");
    set_run_directory("");
    EXPECT_EQ(choose_store_folder(""), "");
}

TEST_F(StoreLocation, AStoreInAReadOnlyProgramFolderIsTheStoreAndOnlyRead) {
    namespace fs = std::filesystem;
    const std::string program = folder() + "/program";
    fs::create_directories(program);
    fs::create_directories(folder() + "/data");
    chmod((folder() + "/data").c_str(), 0777);
    const std::string start =
        store_head(1, 35, 136, tracking_fields()) + record(34, {"SAVED", gbk("中通"), ""});
    write_bytes(program + "/Danhao.edb", start);
    chmod((program + "/Danhao.edb").c_str(), 0444);
    chmod(program.c_str(), 0555);
    chmod(folder().c_str(), 0755);
    env.set("XDG_DATA_HOME", folder() + "/data");

    EXPECT_TRUE(as_ordinary_user([&] {
        if (choose_store_folder(program) != program) {
            return false;
        }
        set_run_directory(program);
        const StoreStartup startup = prepare_store();
        // Read, not written: the number is there and every write fails.
        const bool opened = store.open(startup.path).ok();
        const bool read = store.go_first() && store.read_field(gbk("单号")) == "SAVED";
        const bool refused = !store.append_blank() && !store.write_field(gbk("单号"), "X") &&
                             !store.modify_record("X", "Y", "Z") && !store.clear();
        store.close();
        return startup.notice.empty() && opened && read && refused;
    })) << "the child found another store or could write it";
    EXPECT_EQ(read_bytes(program + "/Danhao.edb"), start);
    EXPECT_FALSE(fs::exists(folder() + "/data/kesvane/Danhao.edb"));

    // Without a store, the read-only folder is passed over for the data folder.
    chmod(program.c_str(), 0755);
    fs::remove(program + "/Danhao.edb");
    chmod(program.c_str(), 0555);
    EXPECT_TRUE(as_ordinary_user(
        [&] { return choose_store_folder(program) == folder() + "/data/kesvane"; }));
    chmod(program.c_str(), 0755);
}

TEST_F(StoreLocation, NoPlaceMeansNoStoreAndANotice) {
    env.set("XDG_DATA_HOME", folder() + "/blocked");
    write_bytes(folder() + "/blocked", "a file where a folder should be");
    set_run_directory("");
    // The program's own folder is writable here, so decide for an installed
    // copy whose data folder cannot be made.
    std::filesystem::create_directories(folder() + "/usr/bin");
    std::filesystem::create_directories(folder() + "/usr/lib/kesvane");
    EXPECT_EQ(choose_store_folder(folder() + "/usr/bin"), "");

    // The start-up as the program makes it: this test's own folder cannot be
    // written by an ordinary user and holds no store, and the data folder
    // cannot be made; then there is no store and the user is told why.
    ASSERT_FALSE(std::filesystem::exists(program_directory() + "/Danhao.edb"))
        << "a store beside the test would be chosen";
    EXPECT_TRUE(as_ordinary_user([] {
        const StoreStartup startup = prepare_store();
        return startup.path.empty() && store_path().empty() &&
               startup.notice.find(gbk("无处存放")) != std::string::npos &&
               startup.notice.find(gbk("不能添加、编辑或删除单号")) != std::string::npos;
    })) << "a store was found, or the notice is missing";
}

TEST_F(StoreLocation, AStoreThatCannotBeReadIsKeptAndNamedOnce) {
    set_run_directory(folder());
    const std::string broken[] = {
        "not a store at all",
        store_head(0, 34, 136, tracking_fields()).substr(0, 200),         // cut field table
        store_head(5, 34, 136, tracking_fields()) + record(34, {"only"}), // count mismatch
    };
    for (const std::string& bytes : broken) {
        write_bytes(path(), bytes);
        const StoreStartup startup = prepare_store();
        EXPECT_EQ(startup.path, path());
        EXPECT_NE(startup.notice.find(path()), std::string::npos) << "the notice names the file";
        EXPECT_NE(startup.notice.find(gbk("保持原样")), std::string::npos);
        EXPECT_EQ(read_bytes(path()), bytes) << "the file is kept unchanged";
    }
    write_bytes(path(), empty_store_template());
    EXPECT_EQ(prepare_store().notice, "");
}

TEST_F(StoreLocation, StartUpRemovesWhatKilledRewritesLeft) {
    set_run_directory(folder());
    const std::string dead = path("Danhao.edb.tmp-2147483646-1");
    const std::string alive = path("Danhao.edb.tmp-" + std::to_string(getpid()) + "-7");
    write_bytes(dead, "half a store");
    write_bytes(alive, "a rewrite under way");
    EXPECT_EQ(prepare_store().notice, "");
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(alive));
    EXPECT_EQ(read_bytes(path()), empty_store_template());
}

TEST_F(StoreLocation, TheStoreLivesBesideTheProgram) {
    const auto program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(program_directory(), program.parent_path().string());
    // The test's own folder is writable.
    EXPECT_EQ(run_directory(), program_directory());
    EXPECT_EQ(store_path(), program_directory() + "/Danhao.edb");
}

TEST_F(StoreLocation, TestsCanMoveTheRunDirectory) {
    set_run_directory(folder());
    EXPECT_EQ(run_directory(), folder());
    EXPECT_EQ(store_path(), folder() + "/Danhao.edb");
    set_run_directory("");
    EXPECT_EQ(run_directory(), program_directory());
}

TEST_F(StoreLocation, TheUserDataFolderFollowsXdgAndIsCreated) {
    env.set("XDG_DATA_HOME", folder() + "/data");
    EXPECT_EQ(user_data_directory(), folder() + "/data/kesvane");
    EXPECT_TRUE(std::filesystem::is_directory(folder() + "/data/kesvane"));

    env.set("HOME", folder() + "/home");
    const char* ignored[] = {"", "relative/path"};
    for (const char* value : ignored) {
        env.set("XDG_DATA_HOME", value);
        EXPECT_EQ(user_data_directory(), folder() + "/home/.local/share/kesvane") << value;
    }
    env.unset("XDG_DATA_HOME");
    EXPECT_EQ(user_data_directory(), folder() + "/home/.local/share/kesvane");

    write_bytes(folder() + "/blocked", "a file where a folder should be");
    env.set("XDG_DATA_HOME", folder() + "/blocked");
    EXPECT_EQ(user_data_directory(), "");
}
