// The real program on a private X server, as a user starts it: the launch window, the main window and
// closing it. HOME and the XDG folders point into a temporary folder; no sound device and no network.

#include "tests/app/ProgramXServerFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XWindowProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

const char* const FirstUseTitle = "警告：初次使用-开启前详阅";
const char* const WelcomeColour = "#141822";

class ProgramXServerTest : public AppTest::ProgramXServerFixture {
protected:
    // Presses Enter on the first-use notice until the main window comes (a key that comes before the
    // notice took the focus is lost); the main window's id, or "".
    std::string acknowledge(const std::string& notice) {
        std::string main;
        TestSupport::WaitUntil(
            [&] {
                s_server->xdotool({"windowactivate", "--sync", notice});
                s_server->pressKeys({"--window", notice, "Return"});
                main = waitForWindow("Quavertonwick", 5.0);
                return !main.empty() || exited();
            },
            90.0);
        return main;
    }
    // The exit question that a close brings while no project is open ("确定退出？", Cancel highlighted): Enter
    // keeps the program, a click on OK (the left button of the row) ends it.
    std::string waitForExitQuestion() { return waitForWindow("提示", 30.0); }
    void cancelExitQuestion(const std::string& question) {
        s_server->xdotool({"windowactivate", "--sync", question});
        s_server->pressKeys({"--window", question, "Return"});
    }
    void confirmExitQuestion(const std::string& question) {
        const TestSupport::XWindowRect rect = TestSupport::WindowRect(*s_server, question);
        const std::string x = std::to_string(rect.width / 2 - 30);
        const std::string y = std::to_string(rect.height - 22);
        s_server->xdotool({"windowactivate", "--sync", question});
        s_server->xdotool({"mousemove", "--window", question, std::to_string(rect.width / 2 - 31), y});
        s_server->xdotool({"mousemove", "--window", question, x, y});
        s_server->xdotool({"click", "1"});
    }
    // Clicks OK on the exit question until the program has ended; whether it did.
    bool confirmExitQuestionUntilExit(const std::string& question) {
        return TestSupport::WaitUntil(
            [&] {
                confirmExitQuestion(question);
                return TestSupport::WaitUntil([&] { return exited(); }, 2.0);
            },
            30.0);
    }
    // Alt+F4 to the window, once it is active; whether it could be activated. The window may be gone before
    // xdotool sends the keys' release: pressKeys releases them again, or they would stay held on the server and
    // the next program's first window would hear the window manager's Alt+F4 from their repeat.
    bool pressAltF4(const std::string& window) {
        const bool active = s_server->xdotool({"windowactivate", "--sync", window});
        s_server->pressKeys({"--window", window, "alt+F4"});
        return active;
    }
    std::string property(const std::string& id, const std::string& name) const {
        return s_server->run({"xprop", "-id", id, name});
    }
    // Clicks the title bar's close button of the maximised main window until the question it brings comes;
    // the question's id, or "".
    std::string closeMainWindow(const std::string& main) {
        EXPECT_TRUE(TestSupport::WaitUntil(
            [&] { return property(main, "_NET_WM_STATE").find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos; },
            30.0));
        const TestSupport::XWindowRect rect = TestSupport::WindowRect(*s_server, main);
        // The title bar's close button sits at the top right corner of the maximised window (on a first start
        // under the welcome's own, which does the same).
        const int x = rect.width - 15;
        const int y = 10;
        // Moves first so that the button hears the pointer, then clicks until the question comes (the first
        // frames may still be on their way).
        std::string question;
        EXPECT_TRUE(TestSupport::WaitUntil(
            [&] {
                s_server->xdotool({"mousemove", "--window", main, std::to_string(x - 2), std::to_string(y)});
                s_server->xdotool({"mousemove", "--window", main, std::to_string(x), std::to_string(y)});
                s_server->xdotool({"click", "1"});
                question = waitForWindow("提示", 1.0);
                return !question.empty() || exited();
            },
            60.0))
            << log();
        return question;
    }
};

TEST_F(ProgramXServerTest, LaunchWindowThenMaximisedMainWindowThenAltF4Quits) {
    start();
    const std::string launch = waitForWindow("Launch");
    ASSERT_FALSE(launch.empty()) << "no launch window\n" << log();
    // Mapped comes before the program has placed the window and the manager has written its states: both are
    // waited for (bounded), then checked.
    TestSupport::XWindowRect rect;
    TestSupport::WaitUntil([&] {
        rect = TestSupport::WindowRect(*s_server, launch);
        return rect.width == 565 && rect.height == 240 && std::abs(rect.x - (1280 - 565) / 2) <= 1 &&
               rect.y == (800 - 240) / 2;
    });
    EXPECT_EQ(rect.width, 565);
    EXPECT_EQ(rect.height, 240);
    // Centred on the 1280 x 800 screen.
    EXPECT_NEAR(rect.x, (1280 - 565) / 2, 1);
    EXPECT_EQ(rect.y, (800 - 240) / 2);
    std::string state;
    TestSupport::WaitUntil([&] {
        state = property(launch, "_NET_WM_STATE");
        return state.find("_NET_WM_STATE_ABOVE") != std::string::npos &&
               state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos;
    });
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
    EXPECT_NE(state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state;
    screenshot("ProgramXServerTest_LaunchWindow");

    // A fresh data folder: the first-use notice, centred, with one button and no close button.
    const std::string notice = waitForWindow(FirstUseTitle);
    ASSERT_FALSE(notice.empty()) << "no first-use notice\n" << log();
    EXPECT_TRUE(findWindow("Quavertonwick").empty()) << "the main window came before the notice";
    TestSupport::XWindowRect noticeRect;
    TestSupport::WaitUntil([&] {
        noticeRect = TestSupport::WindowRect(*s_server, notice);
        return std::abs(noticeRect.x + noticeRect.width / 2.0 - 640.0) <= 2.0 &&
               std::abs(noticeRect.y + noticeRect.height / 2.0 - 400.0) <= 2.0;
    });
    EXPECT_NEAR(noticeRect.x + noticeRect.width / 2.0, 640.0, 2.0);
    EXPECT_NEAR(noticeRect.y + noticeRect.height / 2.0, 400.0, 2.0);
    std::string noticePicture;
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            if (!findWindow("Launch").empty()) {
                return false; // the launch window fades out above it
            }
            noticePicture = screenshot("ProgramXServerTest_FirstUseNotice");
            // The message's dark window colour beside its text, once drawn.
            const std::string pixel = PixelAt(noticePicture, noticeRect.x + 6, noticeRect.y + noticeRect.height / 2);
            return pixel != "#000000" && pixel != "#ffffff";
        },
        30.0));
    // The system keys do not close it.
    ASSERT_TRUE(s_server->xdotool({"windowactivate", "--sync", notice}));
    ASSERT_TRUE(s_server->pressKeys({"--window", notice, "alt+F4"}));
    TestSupport::WaitUntil([] { return false; }, 1.0);
    EXPECT_FALSE(findWindow(FirstUseTitle).empty()) << "Alt+F4 closed the first-use notice";
    EXPECT_TRUE(findWindow("Quavertonwick").empty());
    const std::string main = acknowledge(notice);
    ASSERT_FALSE(main.empty()) << "no main window\n" << log();
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return findWindow("Launch").empty(); }, 30.0))
        << "the launch window did not go away";

    const std::string hints = property(main, "WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 1000 by 500"), std::string::npos) << hints;
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            const std::string mainState = property(main, "_NET_WM_STATE");
            return mainState.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
                   mainState.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
        },
        30.0))
        << property(main, "_NET_WM_STATE");

    // A first start: the welcome lies over the whole window, its sky the panel's colour; wait for the first
    // frames to land.
    std::string picture;
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            picture = screenshot("ProgramXServerTest_MainWindow");
            return PixelAt(picture, 640, 100) == WelcomeColour;
        },
        30.0))
        << PixelAt(picture, 640, 100) << " in " << picture;

    ASSERT_TRUE(pressAltF4(main));
    // Without a project the program asks first; Cancel keeps it.
    const std::string question = waitForExitQuestion();
    ASSERT_FALSE(question.empty()) << "no exit question\n" << log();
    cancelExitQuestion(question);
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return findWindow("提示").empty(); }, 30.0));
    EXPECT_FALSE(exited()) << "Cancel ended the program\n" << log();
    pressAltF4(main);
    const std::string again = waitForExitQuestion();
    ASSERT_FALSE(again.empty()) << "no exit question\n" << log();
    EXPECT_TRUE(confirmExitQuestionUntilExit(again)) << log();
    EXPECT_EQ(m_status, 0) << log();
}

TEST_F(ProgramXServerTest, TheCloseButtonEndsTheProgram) {
    start();
    const std::string notice = waitForWindow(FirstUseTitle);
    ASSERT_FALSE(notice.empty()) << "no first-use notice\n" << log();
    const std::string main = acknowledge(notice);
    ASSERT_FALSE(main.empty()) << "no main window\n" << log();
    // The exit question's OK ends the program.
    const std::string question = closeMainWindow(main);
    ASSERT_FALSE(question.empty()) << "no exit question\n" << log();
    EXPECT_TRUE(confirmExitQuestionUntilExit(question)) << log();
    EXPECT_EQ(m_status, 0) << log();
}

// The program ends its process as soon as its windows have closed: every line its log file was given is in the
// file by then, the exit question's (the last) included.
TEST_F(ProgramXServerTest, TheLogFileHoldsEveryLineOnceTheProgramHasEnded) {
    ASSERT_NO_FATAL_FAILURE(startOnceAndStop());
    const std::string config = dataFile("Config.json");
    std::string json = TestSupport::ReadWholeFile(config);
    const size_t at = json.find("\"log_file\": \"\"");
    ASSERT_NE(at, std::string::npos) << json;
    json.replace(at, std::string("\"log_file\": \"\"").size(), "\"log_file\": \"program.log\"");
    std::ofstream(config, std::ios::trunc) << json;

    start();
    const std::string main = waitForWindow("Quavertonwick");
    ASSERT_FALSE(main.empty()) << "no main window\n" << log();
    const std::string question = closeMainWindow(main);
    ASSERT_FALSE(question.empty()) << "no exit question\n" << log();
    EXPECT_TRUE(confirmExitQuestionUntilExit(question)) << log();
    EXPECT_EQ(m_status, 0) << log();
    const std::string written = TestSupport::ReadWholeFile(dataFile("program.log"));
    EXPECT_NE(written.find("Log: SoundFont: \"MusicBox\" loaded!"), std::string::npos) << written;
    EXPECT_NE(written.find("提示: 确定退出？"), std::string::npos) << "the last line is missing\n" << written;
}

// (On a first start the welcome's close button lies over the title bar's: TheCloseButtonEndsTheProgram clicks it.)
TEST_F(ProgramXServerTest, TheFirstStartShowsTheWelcomeAndTheNextStartDoesNot) {
    start();
    const std::string notice = waitForWindow(FirstUseTitle);
    ASSERT_FALSE(notice.empty()) << "no first-use notice\n" << log();
    const std::string main = acknowledge(notice);
    ASSERT_FALSE(main.empty()) << "no main window\n" << log();
    std::string picture;
    ASSERT_TRUE(TestSupport::WaitUntil(
        [&] {
            picture = screenshot("ProgramXServerTest_Welcome");
            return PixelAt(picture, 640, 100) == WelcomeColour;
        },
        60.0))
        << PixelAt(picture, 640, 100) << " in " << picture;
    // The usage record was written when the program started: the next start is not a first one.
    stop();

    // The same data folder again: no first-use notice and no welcome, the bare main window.
    start();
    const std::string again = waitForWindow("Quavertonwick");
    ASSERT_FALSE(again.empty()) << "no main window\n" << log();
    EXPECT_TRUE(findWindow(FirstUseTitle).empty());
    // The launch window fades out over the main window; the exit question comes where it was.
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return findWindow("Launch").empty(); }, 30.0));
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            picture = screenshot("ProgramXServerTest_SecondStart");
            return PixelAt(picture, 640, 500) == "#373a41";
        },
        60.0))
        << PixelAt(picture, 640, 500) << " in " << picture;
    pressAltF4(again);
    const std::string last = waitForExitQuestion();
    ASSERT_FALSE(last.empty()) << "no exit question\n" << log();
    EXPECT_TRUE(confirmExitQuestionUntilExit(last)) << log();
    EXPECT_EQ(m_status, 0) << log();
}

} // namespace
