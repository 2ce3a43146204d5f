// The real program's per-user files: a first start with an empty data folder, then later starts. The program
// runs headless (SDL's offscreen video) with HOME and XDG_DATA_HOME in a temporary folder, and is stopped once
// its files show what the start wrote.

#include "app/platform/PlatformSystem.h"
#include "qvkeditor/audio/Audio.h"
#include "tests/app/UserFilesTestSupport.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using UserFilesTesting::ReadBytes;
using UserFilesTesting::ReadText;

class ProgramUserFilesTest : public testing::Test {
protected:
    void SetUp() override {
        m_program = Qvk::PlatformSystem::ExecutableFolder() + "/Quavertonwick";
        ASSERT_EQ(access(m_program.c_str(), X_OK), 0) << m_program << " is not built";
        m_data = m_home.file("data/Quavertonwick");
    }

    // Starts the program, waits until `ready` holds, and stops it. The program's output, or "" when `ready`
    // never held.
    std::string runUntil(const std::function<bool()>& ready) {
        const std::string log = m_home.file("program.log");
        const pid_t pid =
            TestSupport::Spawn({"env", "HOME=" + m_home.path().string(), "XDG_DATA_HOME=" + m_home.file("data"),
                                "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", m_program},
                               {}, log.c_str());
        EXPECT_GT(pid, 0);
        const bool held = TestSupport::WaitUntil(ready, 120.0);
        kill(pid, SIGKILL);
        TestSupport::WaitExit(pid);
        EXPECT_TRUE(held) << ReadText(log);
        return held ? ReadText(log) : std::string();
    }

    std::string file(const char* name) const { return m_data + "/" + name; }
    // The usage record's launch count, or -1 while the file is not there.
    long launchCount() const {
        const std::vector<uint8_t> bytes = ReadBytes(file("UsageData.dat"));
        return bytes.size() < 12 ? -1 : static_cast<long>(bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24);
    }
    bool jq(const std::string& filter) const {
        return TestSupport::RunTool({TestSupport::FindTool("jq"), "-e", filter, file("Config.json")}) == 0;
    }

    TestSupport::TempDir m_home;
    std::string m_program;
    std::string m_data;
};

TEST_F(ProgramUserFilesTest, FirstStartWritesDefaultsAndLaterStartsCount) {
    const std::string firstLog = runUntil([&] {
        return ReadText(m_home.file("program.log")).find("First use detected, default configuration saved") !=
               std::string::npos;
    });
    ASSERT_FALSE(firstLog.empty());

    const std::vector<uint8_t> usage = ReadBytes(file("UsageData.dat"));
    ASSERT_EQ(usage.size(), 22u + 33u + 4u);
    EXPECT_EQ(usage[4], 1);
    EXPECT_EQ(launchCount(), 0);
    EXPECT_EQ(usage[20] | usage[21] << 8, 33);
    EXPECT_EQ(usage[22 + 32], 0);

    if (TestSupport::FindTool("jq").empty()) {
        ADD_FAILURE() << "jq is not installed (scripts/install-deps installs it)";
    } else {
        EXPECT_TRUE(jq(R"(keys_unsorted == ["log_file", "audio", "midi", "ui", "editor"])"));
        EXPECT_TRUE(jq(R"(.midi.virtual_midi_keys | startswith("90,60;83,61;88,62"))"));
        EXPECT_TRUE(jq(R"(.midi.virtual_midi_keys | split(";") | length == 37)"));
        EXPECT_TRUE(jq(".midi.device_id == -1"));
        EXPECT_TRUE(jq(".audio.device_id == " + std::to_string(Qvk::Audio::GetDefaultDevice())));
        EXPECT_TRUE(jq(R"(.editor.notename_type == "PitchAndGID" and .editor.max_undo_levels == 500)"));
    }
    // Indented by four spaces per level.
    const std::string config = ReadText(file("Config.json"));
    EXPECT_NE(config.find("\n    \"audio\": "), std::string::npos);
    EXPECT_NE(config.find("\n        \"device_id\": "), std::string::npos);

    // Later starts count up and say nothing of a first use.
    for (long count = 1; count <= 2; ++count) {
        const std::string log = runUntil([&] { return launchCount() == count; });
        EXPECT_EQ(log.find("First use detected"), std::string::npos);
        EXPECT_EQ(log.find("MachineGuid"), std::string::npos);
    }
}

} // namespace
