// The real program given a MIDI file on its command line: the import window opens over the main window and
// Enter imports with the defaults; without a default instrument in the preferences the user is told how to
// open the file. On the private X server, with HOME and the XDG folders in a temporary
// folder, no sound device and no network.

#include "tests/app/ProgramXServerFixture.h"
#include "tests/support/SmfBytes.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class ProgramMidiImportXServerTest : public AppTest::ProgramXServerFixture {};

TEST_F(ProgramMidiImportXServerTest, MidiFileOnTheCommandLineOpensTheImportWindowAndEnterImports) {
    // A first start lays down the usage record and the preferences, so that the next one opens files.
    ASSERT_NO_FATAL_FAILURE(startOnceAndStop());
    const std::string config = dataFile("Config.json");
    // MIDI files go into a new project of the 30-note box.
    std::string json;
    {
        std::ifstream in(config);
        json.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string empty = "\"default_init_project\": \"\"";
    const size_t at = json.find(empty);
    ASSERT_NE(at, std::string::npos) << json;
    json.replace(at, empty.size(), "\"default_init_project\": \"Instrument_Preset_PaperStripMusicBox_30Note\"");
    std::ofstream(config, std::ios::trunc) << json;

    // Two notes far below the box's keys: the automatic scheme shifts them up.
    TestSupport::WriteSmf(m_home.file("tune.mid"), TestSupport::Smf(96, {TestSupport::QuarterNotes({24, 26})}));
    start({"tune.mid"});
    const std::string window = waitForWindow("Midi导入", 120.0);
    ASSERT_FALSE(window.empty()) << log();
    // The screen once the main window has painted over where the launch window was (its black left margin
    // lay at (370, 300)).
    std::string picture;
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            picture = screenshot("ProgramMidiImport_Window");
            const std::string pixel = PixelAt(picture, 370, 300);
            return pixel != "#000000" && pixel != "(no picture)";
        },
        30.0))
        << PixelAt(picture, 370, 300) << " in " << picture;

    // Enter goes to the window once it holds the focus; the import closes it.
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            s_server->xdotool({"windowactivate", "--sync", window});
            s_server->pressKeys({"--window", window, "Return"});
            return TestSupport::WaitUntil([&] { return findWindow("Midi导入").empty(); }, 2.0);
        },
        60.0))
        << log();
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return log().find("已应用移调：+") != std::string::npos; }, 30.0))
        << "the automatic transposition was not told\n"
        << log();
    EXPECT_TRUE(running()) << log();
}

// A fresh profile names no instrument for new projects: the MIDI file is not opened, and the message says
// how it can be (the preference, or 导入 in a new project) rather than calling ".mid" unknown.
TEST_F(ProgramMidiImportXServerTest, MidiFileWithoutADefaultProjectTellsHowToOpenIt) {
    ASSERT_NO_FATAL_FAILURE(startOnceAndStop());
    TestSupport::WriteSmf(m_home.file("song.mid"), TestSupport::Smf(96, {TestSupport::QuarterNotes({60, 64})}));
    start({"song.mid"});
    const std::string told = waitForWindow("提示", 120.0);
    ASSERT_FALSE(told.empty()) << log();
    EXPECT_FALSE(findWindow("Quavertonwick").empty()) << log();
    // The splash goes first, so that the picture shows the message.
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return findWindow("Launch").empty(); }, 60.0));
    screenshot("ProgramMidiImport_NoDefaultProject");
    const std::string text = log();
    EXPECT_NE(text.find("提示: MIDI文件需要导入到工程中"), std::string::npos) << text;
    EXPECT_NE(text.find("首选项 > 个性化"), std::string::npos) << text;
    EXPECT_NE(text.find("文件 > 导入 > mid"), std::string::npos) << text;
    EXPECT_NE(text.find(m_home.file("song.mid")), std::string::npos) << text;
    EXPECT_EQ(text.find("未知扩展名"), std::string::npos) << text;
    EXPECT_TRUE(findWindow("Midi导入").empty());
    EXPECT_TRUE(running()) << text;
}

} // namespace
