#include "app/services/UserDataFolder.h"
#include "app/services/AutoSaver.h"
#include "app/services/RecentProjects.h"
#include "app/services/UsageInfo.h"
#include "app/services/UserConfig.h"

#include "tests/app/UserFilesTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Qvk::UserDataFolder;
using UserFilesTesting::ReadText;

TEST(UserDataFolderTest, FollowsTheXdgDataHome) {
    TestSupport::TempDir home;
    const struct {
        const char* xdgDataHome; // null: unset
        std::string home;
        std::string folder;
    } cases[] = {
        {"/data/xdg", home.path().string(), "/data/xdg/Quavertonwick"},
        {"/data/xdg/", home.path().string(), "/data/xdg/Quavertonwick"},
        {nullptr, home.path().string(), home.path().string() + "/.local/share/Quavertonwick"},
        {"", home.path().string(), home.path().string() + "/.local/share/Quavertonwick"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"relative/share", home.path().string(), home.path().string() + "/.local/share/Quavertonwick"},
        // A home at the root gives no folder rather than files in "/".
        {nullptr, "/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdgDataHome != nullptr ? c.xdgDataHome : "(unset)");
        TestSupport::ScopedEnvironment environment;
        environment.set("HOME", c.home);
        environment.set("XDG_DATA_HOME", c.xdgDataHome != nullptr ? c.xdgDataHome : "");
        if (c.xdgDataHome == nullptr) {
            unsetenv("XDG_DATA_HOME");
        }
        std::string log;
        Orv::U8String folder;
        log = TestSupport::CapturedLog([&] { folder = UserDataFolder::Locate(); });
        EXPECT_EQ(std::string(folder.data()), c.folder);
        EXPECT_EQ(log.find("SHGetSpecialFolderPath failed!") != std::string::npos, c.folder.empty()) << log;
    }
}

// Without HOME the folder is under the home folder of the password database, where the installer puts its
// install record too (the setup tests check their side against the same entry); a HOME set to an empty or
// relative value names no folder.
TEST(UserDataFolderTest, WithoutHomeTheHomeOfThePasswordDatabaseCounts) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string home = entry->pw_dir;
    const struct {
        const char* home; // null: unset
        std::string folder;
    } cases[] = {
        {nullptr, home == "/" ? "" : home + "/.local/share/Quavertonwick"},
        {"", ""},
        {"relative/home", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home != nullptr ? c.home : "(unset)");
        TestSupport::ScopedEnvironment environment;
        environment.unset("XDG_DATA_HOME");
        if (c.home != nullptr) {
            environment.set("HOME", c.home);
        } else {
            environment.unset("HOME");
        }
        Orv::U8String folder;
        TestSupport::CapturedLog([&] { folder = UserDataFolder::Locate(); });
        EXPECT_EQ(std::string(folder.data()), c.folder);
    }
}

TEST(UserDataFolderTest, PathsAndFolders) {
    EXPECT_EQ(UserDataFolder::Join(Orv::U8String("/d"), "Config.json"), Orv::U8String("/d/Config.json"));
    // Nothing under an empty folder, never a path at the root.
    EXPECT_EQ(UserDataFolder::Join(Orv::U8String(), "Config.json"), Orv::U8String());
    EXPECT_FALSE(UserDataFolder::Ensure(Orv::U8String()));

    TestSupport::TempDir base;
    const std::string nested = base.file("a/b/Quavertonwick");
    ASSERT_TRUE(UserDataFolder::Ensure(Orv::U8String(nested.c_str())));
    struct stat info {};
    ASSERT_EQ(::stat(base.file("a").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(UserDataFolder::Ensure(Orv::U8String(nested.c_str())));
    UserFilesTesting::WriteText(base.file("file"), "x");
    EXPECT_FALSE(UserDataFolder::Ensure(Orv::U8String(base.file("file").c_str())));
}

// Writes every per-user file again over the old ones; true when each write reported failure.
bool RewriteAllFails(const Orv::U8String& folder) {
    Qvk::UserConfig config;
    config.setDataFolder(folder);
    config.transpose = 9;
    Qvk::UsageInfo usage;
    usage.setDataFolder(folder);
    bool failed = !config.save();
    failed = !usage.save() && failed;
    failed = !Qvk::RecentProjects::Add(folder, Orv::U8String("/new.qvp")) && failed;
    return failed;
}

// A failed write leaves every old file whole and no temporary file behind.
class FailedWriteTest : public testing::Test {
protected:
    void SetUp() override {
        data = Orv::U8String(folder.path().c_str());
        Qvk::UserConfig config;
        config.setDataFolder(data);
        ASSERT_TRUE(config.save());
        Qvk::UsageInfo usage;
        usage.setDataFolder(data);
        usage.loadSeeded(5);
        ASSERT_TRUE(Qvk::RecentProjects::Add(data, Orv::U8String("/old.qvp")));
        for (const char* name : {"Config.json", "UsageData.dat", "RecentProjects.list"}) {
            before.push_back(ReadText(folder.file(name)));
        }
    }

    void expectOldFilesWhole() {
        int index = 0;
        for (const char* name : {"Config.json", "UsageData.dat", "RecentProjects.list"}) {
            EXPECT_EQ(ReadText(folder.file(name)), before[static_cast<size_t>(index++)]) << name;
        }
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            ++entries;
        }
        EXPECT_EQ(entries, 3);
    }

    TestSupport::TempDir folder;
    Orv::U8String data;
    std::vector<std::string> before;
};

TEST_F(FailedWriteTest, ReadOnlyFolderKeepsEveryOldFile) {
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    // Root writes into read-only folders: the writes run in a child that gives up root first.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        ::_exit(RewriteAllFails(data) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(folder.path().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expectOldFilesWhole();
}

// Writes that fail half-way (the file-size limit stops them, for root as well) leave the old files whole.
TEST_F(FailedWriteTest, WriteFailingHalfWayKeepsEveryOldFile) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(RewriteAllFails(data) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expectOldFilesWhole();
}

} // namespace
