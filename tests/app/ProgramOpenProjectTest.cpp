// The real program opening a project named on its command line, as a user starts it from a terminal: on the
// private X server, with HOME and the XDG folders in a temporary folder, no sound device and no network.

#include "orvcore/error/SException.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ProgramXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ProgramOpenProjectTest : public AppTest::ProgramXServerFixture {
protected:
    void SetUp() override {
        ProgramXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        std::filesystem::create_directories(m_home.file("work"));
    }

    // A small project of the 30-note box at `path`.
    static void WriteProject(const std::string& path) {
        Qvk::Editor editor;
        Qvk::Project* project =
            editor.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        ASSERT_NE(project, nullptr);
        project->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, 0, 48));
        Orv::SException error;
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
    }
};

TEST_F(ProgramOpenProjectTest, RelativeProjectOnALaterStartOpensAndLeadsTheRecentList) {
    // The first start shows the first-use notice and the welcome instead of a file: it only has to lay down the
    // user files, which makes the next start a later one.
    ASSERT_NO_FATAL_FAILURE(startOnceAndStop());

    const std::string song = m_home.file("work/Song.QVP");
    ASSERT_NO_FATAL_FAILURE(WriteProject(song));
    start({"Song.QVP"}, m_home.file("work"));
    const std::string window = waitForWindow("Song.QVP - Quavertonwick", 120.0);
    ASSERT_FALSE(window.empty()) << "the main window's title does not name the project\n" << log();
    const std::string recent = dataFile("RecentProjects.list");
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            const std::vector<std::string> lines = TestSupport::ReadLines(recent);
            return !lines.empty() && lines[0] == song;
        },
        30.0))
        << testing::PrintToString(TestSupport::ReadLines(recent));
    // The screen once the main window has painted over where the launch window was.
    std::string picture;
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            picture = screenshot("ProgramOpenProjectTest_OpenedProject");
            // The stylised piano roll's key rows (blue-grey, darker for black keys) cover the middle.
            const std::string middle = PixelAt(picture, 640, 400);
            return middle == "#31333c" || middle == "#25272c";
        },
        30.0))
        << PixelAt(picture, 640, 400) << " in " << picture;
    EXPECT_EQ(log().find("错误"), std::string::npos) << log();
}

} // namespace
