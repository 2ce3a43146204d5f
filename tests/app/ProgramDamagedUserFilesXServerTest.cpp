// The real program started over per-user files that are not what they should be: named pipes in place of
// Config.json and UsageData.dat (which once hung the start in open() before any window), and a damaged
// Config.json whose keys before the damage must survive the start. On the private X server, with HOME and
// the XDG folders in a temporary folder, no sound device and no network.

#include "tests/app/ProgramXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class ProgramDamagedUserFilesXServerTest : public AppTest::ProgramXServerFixture {};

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

} // namespace
