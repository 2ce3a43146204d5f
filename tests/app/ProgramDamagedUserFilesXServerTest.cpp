// The real program started over per-user files that are not what they should be: named pipes in place of
// Config.json and UsageData.dat (which once hung the start in open() before any window), a usage record its
// user may not read (which once made every start a first start), and a damaged Config.json whose keys
// before the damage must survive the start. On the private X server, with HOME and
// the XDG folders in a temporary folder, no sound device and no network.

#include "tests/app/ProgramXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ProgramDamagedUserFilesXServerTest : public AppTest::ProgramXServerFixture {
protected:
    // Makes start() run the program as a user whom file modes bind: this one unless it is root (who reads
    // any file), else "nobody" through setpriv, with the home folder handed to that user. False (the test
    // skipped or failed) when that cannot be done.
    bool runAsOrdinaryUser() {
        if (geteuid() != 0) {
            return true;
        }
        const std::string setpriv = TestSupport::FindTool("setpriv");
        if (setpriv.empty()) {
            // util-linux, which every Debian system has.
            TestSupport::SkipOrFail("setpriv is not installed: the program cannot run as another user than root");
            return false;
        }
        const std::string nobody = "65534";
        m_runAs = {setpriv, "--reuid=" + nobody, "--regid=" + nobody, "--clear-groups", "--"};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.path())) {
            EXPECT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
        }
        EXPECT_EQ(chown(m_home.path().c_str(), 65534, 65534), 0);
        return true;
    }
};

TEST_F(ProgramDamagedUserFilesXServerTest, PipesInPlaceOfTheUserFilesAreToldAndTheMainWindowOpens) {
    ASSERT_NO_FATAL_FAILURE(startOnceAndStop());
    for (const char* name : {"Config.json", "UsageData.dat"}) {
        std::filesystem::remove(dataFile(name));
        ASSERT_EQ(mkfifo(dataFile(name).c_str(), 0600), 0) << name;
    }
    start();
    // The user is told that the preferences were not read; the main window opens all the same.
    const std::string told = waitForWindow("警告", 120.0);
    EXPECT_FALSE(told.empty()) << log();
    EXPECT_FALSE(waitForWindow("Quavertonwick", 120.0).empty()) << log();
    // The splash fades out above them.
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return findWindow("Launch").empty(); }, 60.0));
    screenshot("ProgramDamagedUserFiles_Pipes");
    // The message lies above the main window, where the user sees it.
    const std::string stacking = s_server->run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    std::vector<unsigned long> order; // bottom first
    for (size_t at = stacking.find("0x"); at != std::string::npos; at = stacking.find("0x", at + 2)) {
        order.push_back(std::stoul(stacking.substr(at), nullptr, 16));
    }
    const std::string main = findWindow("Quavertonwick");
    const auto place = [&](const std::string& xid) {
        const unsigned long id = xid.empty() ? 0 : std::stoul(xid, nullptr, 0);
        return std::find(order.begin(), order.end(), id) - order.begin();
    };
    EXPECT_GT(place(told), place(main)) << stacking;
    EXPECT_FALSE(main.empty());
    EXPECT_NE(log().find("Config.json: \"" + dataFile("Config.json") + "\" is not read and will not be written"),
              std::string::npos)
        << log();
    stop();
    // Nothing was written over them.
    for (const char* name : {"Config.json", "UsageData.dat"}) {
        EXPECT_TRUE(std::filesystem::is_fifo(dataFile(name))) << name;
    }
}

TEST_F(ProgramDamagedUserFilesXServerTest, AConfigCutBeforeItsBracesKeepsItsKeysThroughTheFirstStart) {
    // Before any usage record: the first start writes the preferences, and must keep what it read.
    std::filesystem::create_directories(m_home.file("data/Quavertonwick"));
    const std::string cut = R"({"audio": {"freq": 48000, "buffer_size": 256}, "midi": {"transpose": 3, )";
    std::ofstream(dataFile("Config.json")) << cut;
    start();
    std::string saved;
    ASSERT_TRUE(TestSupport::WaitUntil(
        [&] {
            saved = TestSupport::ReadWholeFile(dataFile("Config.json"));
            return saved.find("\"log_file\"") != std::string::npos || exited();
        },
        120.0))
        << log();
    ASSERT_TRUE(running()) << log();
    stop();
    EXPECT_EQ(TestSupport::ReadWholeFile(dataFile("Config.json.bad")), cut);
    saved = TestSupport::ReadWholeFile(dataFile("Config.json"));
    EXPECT_NE(saved.find("\"freq\": 48000"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"buffer_size\": 256"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"transpose\": 3"), std::string::npos) << saved;
}

// A usage record its user may not read (mode 000), or may write but not read (200): the start is no
// first start (no first-use notice, the preferences' sound and MIDI devices kept) and the file is left as
// it was, with a message saying so.
TEST_F(ProgramDamagedUserFilesXServerTest, AnUnreadableUsageRecordIsLeftAloneAndTheStartIsNoFirstStart) {
    if (!runAsOrdinaryUser()) {
        return;
    }
    for (const mode_t mode : {mode_t(0000), mode_t(0200)}) {
        SCOPED_TRACE("mode " + std::to_string(mode >> 6) + "00");
        std::filesystem::remove_all(m_home.file("data"));
        ASSERT_NO_FATAL_FAILURE(startOnceAndStop());
        const std::string usage = dataFile("UsageData.dat");
        const std::string record = TestSupport::ReadWholeFile(usage);
        ASSERT_GE(record.size(), 12u);
        // Devices the user chose, which a first start would put back to the defaults.
        std::string config = TestSupport::ReadWholeFile(dataFile("Config.json"));
        // The audio section comes first, then the MIDI section.
        std::string chosen;
        const char* const values[] = {"7", "5"};
        const std::regex device(R"(("device_id":\s*)-?\d+)");
        std::sregex_iterator next(config.begin(), config.end(), device);
        size_t copied = 0;
        for (const char* value : values) {
            ASSERT_NE(next, std::sregex_iterator()) << config;
            chosen += config.substr(copied, next->position() - copied) + (*next)[1].str() + value;
            copied = next->position() + next->length();
            ++next;
        }
        config = chosen + config.substr(copied);
        std::ofstream(dataFile("Config.json"), std::ios::trunc) << config;
        ASSERT_EQ(chmod(usage.c_str(), mode), 0);

        start();
        const std::string told = waitForWindow("警告", 120.0);
        EXPECT_FALSE(told.empty()) << log();
        // A first start would hold the main window back behind its first-use notice.
        EXPECT_FALSE(waitForWindow("Quavertonwick", 120.0).empty()) << log();
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return findWindow("Launch").empty(); }, 60.0));
        screenshot("ProgramDamagedUserFiles_UnreadableUsage" + std::to_string(mode >> 6));
        EXPECT_NE(log().find("UsageInfo: \"" + usage + "\" is not read and will not be written"), std::string::npos)
            << log();
        EXPECT_EQ(log().find("First use detected"), std::string::npos) << log();
        stop();

        struct stat info {};
        ASSERT_EQ(stat(usage.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(TestSupport::ReadWholeFile(usage), record);
        const std::string kept = TestSupport::ReadWholeFile(dataFile("Config.json"));
        EXPECT_TRUE(std::regex_search(kept, std::regex(R"("audio"[^}]*"device_id":\s*7\b)"))) << kept;
        EXPECT_TRUE(std::regex_search(kept, std::regex(R"("midi"[^}]*"device_id":\s*5\b)"))) << kept;
    }
}

} // namespace
