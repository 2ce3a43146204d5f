// The running application's file dialog opens in the open project's folder: Ctrl+O on the main window
// starts a stand-in zenity from PATH, which records the arguments it was given and cancels.

#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvcore/error/SException.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/project/Project.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class ProjectFolderDialogXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // A zenity on PATH that writes its arguments, one a line, to "args" beside itself and cancels.
    void installStandIn() {
        const std::string script = m_tools.file("zenity");
        std::ofstream(script) << "#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << m_tools.file("args") << "'\nexit 1\n";
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_environment.set("PATH", m_tools.path().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    }
    // The folder the stand-in was told to open (its --filename argument), or "(none)".
    std::string startedIn() const {
        for (const std::string& argument : TestSupport::ReadLines(m_tools.file("args"))) {
            if (argument.rfind("--filename=", 0) == 0) {
                return argument.substr(11);
            }
        }
        return "(none)";
    }

    TestSupport::TempDir m_tools;
};

TEST_F(ProjectFolderDialogXServerTest, CtrlOOpensTheDialogInTheOpenProjectsFolder) {
    installStandIn();
    ASSERT_TRUE(startToMainWindow());
    const std::string folder = m_home->path().string() + "/songs/waltzes";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Waltz.qvp";
    {
        Qvk::Editor writer;
        Qvk::Project* project =
            writer.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass());
        ASSERT_NE(project, nullptr);
        Orv::SException error;
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
    }
    ASSERT_TRUE(m_app->openProject(Orv::U8String(path.c_str()), false));
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMainWindow()->getProjectEditor() != nullptr; }));
    settle();

    key(xidOf(m_app->getMainWindow()->getAppWindow()), "ctrl+o");
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(m_tools.file("args")); })) << "no dialog started";
    EXPECT_EQ(startedIn(), folder + "/");
    EXPECT_EQ(std::string(m_app->getCurrentProjectPath().data()), path) << "a cancelled dialog changes nothing";
}

} // namespace
