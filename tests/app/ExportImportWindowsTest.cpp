// The rules behind the export and import windows that need no window: the bit-rate table, the scheme
// keys, when channels may be assigned, and how a file is revealed (with stand-in programs on PATH).

#include "app/dialogs/UIAudioExportWindow.h"
#include "app/dialogs/UIMidiImportWindow.h"
#include "app/platform/RevealFile.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

using Qvk::UIAudioExportWindow;
using Qvk::UIMidiImportWindow;

// Values outside 0 to 1 clamp to the ends, 32 and 320. The inner cases agree with an index of
// value × 13, rounded down, into the 14 rates from 32 to 320: for example 0.5 gives 6.5, index 6,
// 96 kbps, and 0.99 gives 12.87, index 12, 256 kbps.
TEST(AudioExportBitrate, SliderValuesPickFromTheLayerThreeTable) {
    const struct {
        float value;
        int32_t kbps;
    } cases[] = {{0.0f, 32}, {0.08f, 40}, {0.5f, 96}, {0.8f, 192}, {0.99f, 256}, {1.0f, 320}, {-1.0f, 32}, {2.0f, 320}};
    for (const auto& c : cases) {
        EXPECT_EQ(UIAudioExportWindow::BitrateAt(c.value), c.kbps) << c.value;
    }
}

// Only the exact key offset_project gives 1 and custrom gives 0; any other text, custom and the
// empty string included, gives 2.
TEST(MidiImportScheme, KeysAreComparedExactly) {
    EXPECT_EQ(UIMidiImportWindow::SchemeOf(Orv::U8String("custrom")), 0);
    EXPECT_EQ(UIMidiImportWindow::SchemeOf(Orv::U8String("offset_project")), 1);
    EXPECT_EQ(UIMidiImportWindow::SchemeOf(Orv::U8String("auto")), 2);
    EXPECT_EQ(UIMidiImportWindow::SchemeOf(Orv::U8String("custom")), 2);
    EXPECT_EQ(UIMidiImportWindow::SchemeOf(Orv::U8String("")), 2);
}

// An instrument that turns off channel assignment for MIDI import in its constructor.
class ChannelsRefused : public Qvk::Instrument {
public:
    ChannelsRefused() { MidiImportAllowAssignChannels(false); }
};

// With unlocked features, assigning is allowed whatever the instrument says; without them the
// project's instrument decides, and a null project refuses. A project made with no instrument
// allows it.
TEST(MidiImportChannels, UnlockedFeaturesOrTheInstrumentAllowAssigning) {
    Qvk::Editor editor;
    const Qvk::Project* refusing = editor.newProject(new ChannelsRefused());
    EXPECT_FALSE(UIMidiImportWindow::AssignChannelsAllowed(false, refusing));
    EXPECT_TRUE(UIMidiImportWindow::AssignChannelsAllowed(true, refusing));
    EXPECT_FALSE(UIMidiImportWindow::AssignChannelsAllowed(false, nullptr));
    const Qvk::Project* allowing = editor.newProject(nullptr);
    EXPECT_TRUE(UIMidiImportWindow::AssignChannelsAllowed(false, allowing));
}

// Every byte other than letters, digits, -, _, ., ~ and the slash is percent-escaped per UTF-8
// byte: the space becomes %20, the comma %2C and the three bytes of 歌 become %E6%AD%8C.
TEST(RevealFile, UriEscapesAllButUnreservedBytes) {
    EXPECT_EQ(Qvk::RevealFile::FileUri("/home/a b/歌,1.mp3"), "file:///home/a%20b/%E6%AD%8C%2C1.mp3");
    EXPECT_EQ(Qvk::RevealFile::FileUri("/x/A-z_0.9~"), "file:///x/A-z_0.9~");
    const std::vector<std::string> argv = Qvk::RevealFile::FileManagerArguments("file:///x/y.wav");
    ASSERT_FALSE(argv.empty());
    // The file manager is asked through dbus-send, with the URI as the next-to-last argument,
    // wrapped as a string array.
    EXPECT_EQ(argv.front(), "dbus-send");
    EXPECT_EQ(argv[argv.size() - 2], "array:string:file:///x/y.wav");
    // An empty path reports failure.
    EXPECT_FALSE(Qvk::RevealFile::Reveal(""));
}

bool WaitForFile(const std::string& path) {
    return TestSupport::WaitUntil([&] { return std::filesystem::exists(path); });
}

TEST(RevealFile, FileManagerFirstThenTheFolderWhenNoneAnswers) {
    TestSupport::TempDir dir;
    const std::string bin = dir.file("bin");
    std::filesystem::create_directory(bin);
    const auto script = [&](const std::string& name, const std::string& body) {
        const std::string path = bin + "/" + name;
        // The temporary stream is flushed and closed at the end of this statement, before chmod
        // makes the script executable.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
    };
    const std::string song = dir.file("my song.wav");
    std::ofstream(song) << "x";

    // Each pass writes to its own output names, so files left by the first pass cannot satisfy the
    // waits of the second.
    for (const bool answers : {true, false}) {
        const std::string bus = dir.file(answers ? "bus-yes" : "bus-no");
        const std::string opened = dir.file(answers ? "open-yes" : "open-no");
        // The stand-ins write their arguments one a line, then rename, so a reader never sees half a file.
        script("dbus-send", "printf '%s\\n' \"$@\" > '" + bus + ".tmp'; mv '" + bus + ".tmp' '" + bus + "'\nexit " +
                                (answers ? "0" : "1") + "\n");
        script("xdg-open", "printf '%s\\n' \"$@\" > '" + opened + ".tmp'; mv '" + opened + ".tmp' '" + opened + "'\n");
        TestSupport::ScopedEnvironment environment;
        environment.set("PATH", bin + ":" + std::string(std::getenv("PATH")));
        environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        ASSERT_TRUE(Qvk::RevealFile::Reveal(song));
        ASSERT_TRUE(WaitForFile(bus)) << "the file manager was not asked";
        std::ifstream busIn(bus);
        const std::string text((std::istreambuf_iterator<char>(busIn)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("array:string:" + Qvk::RevealFile::FileUri(song) + "\n"), std::string::npos) << text;
        if (answers) {
            continue;
        }
        // Only when the file manager failed is the folder opened, with the song's folder, the
        // temporary directory, as xdg-open's first argument.
        ASSERT_TRUE(WaitForFile(opened)) << "the folder was not opened";
        std::ifstream in(opened);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, dir.path().string());
    }
}

} // namespace
