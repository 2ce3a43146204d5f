/*
 * Drives the setup installer on a private X server in two ways. InstallerXServerTest starts the
 * built installer as a child process with a scratch HOME and XDG folders. It finds the installer's
 * windows by title with xdotool and xprop, clicks at window-relative points, reads pixels and
 * takes screenshots with ImageMagick, and then checks the files, record and desktop entries left
 * behind. InstallerWindowTest instead opens a CMainWindow in this process over a chosen archive,
 * captures message boxes through SetMessageBoxHook, and steps the application loop with Pump until
 * the run finishes or a quit is requested. Refusal and failure cases compare folder listings or
 * snapshots taken before and after, to show that nothing the run made is left.
 */
#include "setup/framework/CApplication.h"
#include "setup/framework/CButton.h"
#include "setup/framework/CCheckBox.h"
#include "setup/framework/CLabel.h"
#include "setup/framework/CMessageBox.h"
#include "setup/framework/CPanel.h"
#include "setup/framework/CProgress.h"
#include "setup/framework/CTextEdit.h"
#include "setup/installer/CEULAWindow.h"
#include "setup/installer/CMainWindow.h"
#include "setup/installer/InstallFiles.h"
#include "setup/installer/InstalledRecord.h"
#include "setup/installer/Version.h"

#include "tests/setup/SetupTestSupport.h"
#include "tests/setup/SetupXWaits.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Setup::CInstallMode;
using Setup::CVersion;
using TestSupport::WaitUntil;

std::string Text(const Setup::CLabel* label) {
    return label != nullptr ? label->text : "<none>";
}

// Every file and folder below `root`.
std::set<std::string> Listing(const fs::path& root) {
    std::set<std::string> names;
    // Folders are listed as well as files, so a run that leaves an empty folder behind also
    // changes the set.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        names.insert(fs::relative(entry.path(), root).string());
    }
    return names;
}

void WriteFile(const fs::path& path, const std::string& text, bool executable = false) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    // Only executable files are set to 0755; other files keep the mode the stream created them
    // with.
    if (executable) {
        chmod(path.c_str(), 0755);
    }
}

std::string VersionWithPatch(int delta) {
    // This installer's own version with the patch moved by `delta`. A delta of +1 makes a recorded
    // install newer than this installer; -1 makes it older.
    CVersion version = Setup::OwnVersion();
    version.patch += delta;
    return Setup::VersionText(version);
}

// The installer on the private X server with HOME and the XDG folders in a temporary folder.
class InstallerXServerTest : public testing::Test {
protected:
    void SetUp() override {
        // All tests share one X server. Without it the test is skipped. Without ImageMagick's
        // import, no pixels or screenshots can be taken, so the test is skipped or failed.
        m_server = &TestSupport::SharedXServer();
        QVK_SKIP_WITHOUT_X(*m_server);
        if (TestSupport::FindTool("import").empty()) {
            QVK_SKIP_OR_FAIL("import is not installed (scripts/install-deps installs imagemagick)");
        }
        m_home = m_temp.path() / "home";
        fs::create_directories(m_home);
        // The window manager is done with the windows of the tests before (it manages none now): a new X
        // connection can get the ids of windows closed before it, and a late unmanage would strip a new
        // window's states or leave it unmapped.
        EXPECT_TRUE(WaitUntil(
            [&] {
                // An empty client list on the root window means the window manager manages no
                // windows. Any 0x window id in the output means some are still managed.
                const std::string list = m_server->run({"xprop", "-root", "_NET_CLIENT_LIST"});
                return list.find("0x") == std::string::npos;
            },
            TestSupport::kSetupWindowWait))
            << "the window manager still manages windows of an earlier test";
    }

    void TearDown() override {
        // If a test ends while the installer is still running, the child is killed and reaped so
        // that no process outlives the test.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            TestSupport::WaitExit(m_pid);
        }
    }

    // The XDG data folder given to the installer; the install record and the menu entries are
    // written below it.
    fs::path DataHome() const { return m_home / ".local/share"; }
    std::string Log() const {
        std::ifstream in(m_temp.file("installer.log"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string InstallRecordFile() const { return (DataHome() / "Quavertonwick/install.json").string(); }

    // Writes a minimal record holding only Version and InstallLocation, which is enough for the
    // installer to choose its mode. The strings are inserted without escaping, so they must not
    // contain quotes or backslashes.
    void WriteRecord(const std::string& version, const std::string& location) {
        WriteFile(DataHome() / "Quavertonwick/install.json",
                  "{\"Version\": \"" + version + "\", \"InstallLocation\": \"" + location + "\"}");
    }

    // The installer's environment: the X server and the scratch home with its XDG folders.
    std::vector<std::string> Environment() const {
        // XDG_CURRENT_DESKTOP is set to an empty value, so no value from the test's own session
        // reaches the installer.
        return {"DISPLAY=" + m_server->display(),
                "SDL_VIDEODRIVER=x11",
                "HOME=" + m_home.string(),
                "XDG_DATA_HOME=" + DataHome().string(),
                "XDG_CONFIG_HOME=" + (m_home / ".config").string(),
                "XDG_DESKTOP_DIR=" + (m_home / "Desktop").string(),
                "XDG_CURRENT_DESKTOP="};
    }

    void StartInstaller(const std::vector<std::string>& extraEnvironment = {}) {
        // The variables are passed as arguments to env, which adds them to the child's environment
        // before it runs the installer; the extra ones follow the standard ones.
        std::vector<std::string> argv = {"env"};
        for (const auto& list : {Environment(), extraEnvironment}) {
            argv.insert(argv.end(), list.begin(), list.end());
        }
        argv.push_back(QVK_INSTALLER_PATH);
        // The installer's output goes to installer.log, which Log reads back to check message
        // texts.
        m_pid = TestSupport::Spawn(argv, {}, m_temp.file("installer.log").c_str());
        ASSERT_GT(m_pid, 0);
    }

    // A tool run with the installer's environment; its standard output.
    std::string RunWithEnvironment(const std::vector<std::string>& argv, int* status = nullptr) const {
        std::vector<std::string> full = {"env"};
        const auto environment = Environment();
        full.insert(full.end(), environment.begin(), environment.end());
        // The tool is resolved to a full path here, in the test's own process, before env runs it.
        full.push_back(TestSupport::FindTool(argv[0]));
        full.insert(full.end(), argv.begin() + 1, argv.end());
        return TestSupport::ToolOutput(full, status);
    }

    // The colour of one pixel of a window, as ImageMagick names it ("srgb(119,190,255)").
    std::string PixelAt(const std::string& id, int x, int y) const {
        TestSupport::TempDir scratch;
        const std::string file = scratch.file("window.png");
        // import captures the window from the server into a PNG, and convert then prints the
        // colour of pixel (x, y) of that image.
        m_server->run({"import", "-window", id, file});
        std::string pixel = TestSupport::ToolOutput(
            {"convert", file, "-format", "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]", "info:"});
        return pixel;
    }

    // The ids of the installer's windows whose title matches `pattern`. (xdotool's name search does not read
    // the UTF-8 titles SDL sets, so the titles are read with xprop.)
    std::vector<std::string> Windows(const std::string& pattern, const std::string& program = "installer") const {
        // xdotool lists the ids of windows whose class name is exactly `program`; the anchors keep
        // out longer class names.
        std::stringstream out(m_server->run({"xdotool", "search", "--classname", "^" + program + "$"}));
        std::vector<std::string> ids;
        const std::regex title(pattern);
        for (std::string id; out >> id;) {
            const std::string property = m_server->run({"xprop", "-id", id, "_NET_WM_NAME"});
            // The title is the text between the first and the last double quote in xprop's output,
            // so a title that contains quotes still comes through whole.
            const size_t open = property.find('"');
            const size_t close = property.rfind('"');
            if (open != std::string::npos && close > open &&
                std::regex_search(property.substr(open + 1, close - open - 1), title)) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    std::string WaitForWindow(const std::string& pattern, double seconds = TestSupport::kSetupWindowWait) {
        std::string id;
        WaitUntil(
            [&] {
                const auto ids = Windows(pattern);
                // Mapped, so that it can be clicked.
                for (const std::string& candidate : ids) {
                    // Only a viewable window is taken. A window that exists but is not yet mapped
                    // cannot receive clicks or keys.
                    if (m_server->run({"xwininfo", "-id", candidate}).find("IsViewable") != std::string::npos) {
                        id = candidate;
                        return true;
                    }
                }
                return false;
            },
            seconds);
        // Empty when no matching window became viewable within the wait.
        return id;
    }

    // Exit status of the installer once it has ended, -1 when it is still running after the bound.
    int WaitForExit() {
        int status = 0;
        // Polled with WNOHANG, so an installer that hangs gives -1 once the bound passes instead
        // of blocking the test.
        const bool ended =
            WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, TestSupport::kSetupWindowWait);
        if (!ended) {
            return -1;
        }
        // The child has been reaped; clearing the pid stops TearDown from killing a process id
        // that may since have been reused.
        m_pid = -1;
        // A death by signal is reported as 128 plus the signal number, the way a shell reports it,
        // so it never looks like exit status 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    struct Geometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    Geometry GeometryOf(const std::string& id) const {
        const std::string info = m_server->run({"xwininfo", "-id", id});
        auto field = [&](const std::string& name) {
            std::smatch match;
            // Each field is the first integer after its label in xwininfo's output, or -1 when the
            // label is missing.
            return std::regex_search(info, match, std::regex(name + ":\\s+(-?\\d+)")) ? std::stoi(match[1]) : -1;
        };
        return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
    }

    // x and y are relative to the window's upper-left corner. --sync makes xdotool wait until the
    // pointer has arrived before the click is sent.
    void Click(const Geometry& window, int x, int y) {
        ASSERT_TRUE(
            m_server->xdotool({"mousemove", "--sync", std::to_string(window.x + x), std::to_string(window.y + y)}));
        ASSERT_TRUE(m_server->xdotool({"click", "1"}));
    }

    // A screenshot of the window into the test-output folder.
    void Screenshot(const std::string& id, const std::string& name) {
        const fs::path program = fs::read_symlink("/proc/self/exe");
        // Screenshots are written to a test-output folder next to the folder that holds this test
        // binary.
        const fs::path folder = program.parent_path().parent_path() / "test-output";
        fs::create_directories(folder);
        m_server->run({"import", "-window", id, (folder / (name + ".png")).string()});
    }

    // The shared server; the fixture does not own it.
    TestSupport::XServer* m_server = nullptr;
    TestSupport::TempDir m_temp;
    fs::path m_home;
    // The running installer's process id, or -1 when none was started or it has already been
    // reaped.
    pid_t m_pid = -1;
};

TEST_F(InstallerXServerTest, OpensFramelessWithItsTitleDragsAndCloses) {
    StartInstaller();
    // The title carries the installer's own version and must match as a whole.
    const std::string title = "Quavertonwick " + Setup::VersionText(Setup::OwnVersion()) + " Installer";
    const std::string id = WaitForWindow("^" + title + "$");
    ASSERT_FALSE(id.empty()) << "no installer window";
    Screenshot(id, "InstallerXServerTest_InstallPage");
    EXPECT_NE(m_server->run({"xprop", "-id", id, "_NET_WM_NAME"}).find(title), std::string::npos);
    // Frameless: Motif hints ask for no decorations.
    EXPECT_NE(m_server->run({"xprop", "-id", id, "_MOTIF_WM_HINTS"}).find("0x2, 0x0, 0x0"), std::string::npos)
        << m_server->run({"xprop", "-id", id, "_MOTIF_WM_HINTS"});
    Geometry start = GeometryOf(id);
    // The window is 550 by 300.
    EXPECT_EQ(start.width, 550);
    EXPECT_EQ(start.height, 300);

    // The logo area drags the window.
    ASSERT_TRUE(
        m_server->xdotool({"mousemove", "--sync", std::to_string(start.x + 120), std::to_string(start.y + 90)}));
    // The button is pressed at (120, 90) in the window, inside the logo area.
    ASSERT_TRUE(m_server->xdotool({"mousedown", "1"}));
    // The window manager takes the pointer once it has read the program's request to move: motion before that
    // is lost on a loaded machine, so the pointer is nudged at the end point until the window follows. The
    // manager has also dropped a request: every tenth nudge the button is pressed again where the logo now is.
    const std::string endX = std::to_string(start.x + 180);
    const std::string endY = std::to_string(start.y + 130);
    int nudges = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (++nudges % 10 == 0) {
                const Geometry now = GeometryOf(id);
                m_server->xdotool({"mouseup", "1"});
                m_server->xdotool({"mousemove", "--sync", std::to_string(now.x + 120), std::to_string(now.y + 90)});
                m_server->xdotool({"mousedown", "1"});
            }
            // A step one pixel to the right and back produces real motion events even when the
            // pointer already sits at the end point.
            m_server->xdotool({"mousemove", "--sync", std::to_string(start.x + 181), endY});
            m_server->xdotool({"mousemove", "--sync", endX, endY});
            const Geometry now = GeometryOf(id);
            return now.x == start.x + 60 && now.y == start.y + 40;
        },
        TestSupport::kSetupWindowWait))
        << "the window did not follow the drag";
    ASSERT_TRUE(m_server->xdotool({"mouseup", "1"}));
    const Geometry moved = GeometryOf(id);

    // The close button quits.
    Click(moved, 530, 12);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(Listing(m_home), std::set<std::string>{}) << "the start-up wrote files";
}

TEST_F(InstallerXServerTest, LicenceLinkTwiceLeavesOneLicenceWindow) {
    StartInstaller();
    const std::string id = WaitForWindow("Installer$");
    ASSERT_FALSE(id.empty()) << "no installer window";
    const Geometry moved = GeometryOf(id);
    // The licence link twice: one licence window, at most 500 high.
    const int linkX = 320;
    const int linkY = 220 + 55 + 10;
    Click(moved, linkX, linkY);
    const std::string first = WaitForWindow("^EULA$");
    ASSERT_FALSE(first.empty()) << "no licence window";
    Screenshot(first, "InstallerXServerTest_Licence");
    // The licence window opens over the middle of the screen: moved off the link first.
    ASSERT_TRUE(m_server->xdotool({"windowmove", "--sync", first, "0", "0"}));
    Click(moved, linkX, linkY);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto ids = Windows("^EULA$");
            // There must be exactly one licence window, and it must not be the first one: the
            // second click replaced that window rather than adding another.
            return ids.size() == 1 && ids[0] != first;
        },
        TestSupport::kSetupWindowWait))
        << "expected one new licence window";
    const auto licences = Windows("^EULA$");
    ASSERT_EQ(licences.size(), 1u);
    const Geometry licence = GeometryOf(licences[0]);
    EXPECT_LE(licence.height, 500);
    EXPECT_EQ(licence.width, 800);

    // With the replacement licence window out of the way, the installer's close button still quits. A click
    // that a loaded machine lost (the window manager still busy with the licence window) is given again.
    ASSERT_TRUE(m_server->xdotool({"windowmove", "--sync", licences[0], "0", "0"}));
    int status = 0;
    bool ended = false;
    // The close button is clicked up to three times, with a wait of 60 seconds after each click.
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        Click(moved, 530, 12);
        ended = WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, 60.0);
    }
    ASSERT_TRUE(ended) << "the installer kept running after its close button:\n" << Log();
    m_pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
}

TEST_F(InstallerXServerTest, NewerInstalledVersionIsRefusedAndNothingIsWritten) {
    WriteRecord(VersionWithPatch(1), "/opt/Quavertonwick");
    const auto before = Listing(m_home);
    StartInstaller();
    // The refusal appears as a message box with its own title, not as the installer's main window.
    const std::string id = WaitForWindow("^提示$");
    ASSERT_FALSE(id.empty()) << "no refusal message";
    Screenshot(id, "InstallerXServerTest_Refusal");
    // Answered until the installer ends: a key sent before the window manager has given the box the focus
    // is lost.
    int status = -1;
    // Each round presses Enter in the box and then polls the installer. `status` is set only once
    // the installer has been reaped.
    EXPECT_TRUE(WaitUntil(
        [&] {
            TestSupport::PressKeyIn(*m_server, id, "Return");
            int raw = 0;
            if (waitpid(m_pid, &raw, WNOHANG) != m_pid) {
                return false;
            }
            m_pid = -1;
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        },
        TestSupport::kSetupWindowWait));
    EXPECT_EQ(status, 0);
    // Refusing must leave the home exactly as the test's record left it.
    EXPECT_EQ(Listing(m_home), before);
    std::ifstream log(m_temp.file("installer.log"));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The log must contain the refusal text naming the newer recorded version.
    EXPECT_NE(text.find("检测到您的计算机中已经安装了更新的版本（" + VersionWithPatch(1) + ")"), std::string::npos);
}

// Presses Enter on the message titled `caption` until it has gone.
void AnswerMessage(TestSupport::XServer& server, const std::function<std::vector<std::string>()>& find) {
    // `find` returns the message boxes still open. Each round sends Enter to the first of them,
    // and the wait ends once none is left.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto ids = find();
            if (ids.empty()) {
                return true;
            }
            TestSupport::PressKeyIn(server, ids.front(), "Return");
            return false;
        },
        TestSupport::kSetupWindowWait));
}

TEST_F(InstallerXServerTest, InstallsRegistersAndOffersRepairOnTheSecondRun) {
    fs::create_directories(m_home / "Desktop");
    const fs::path fakes = m_temp.path() / "fakes";
    const std::string opened = m_temp.file("opened.txt");
    WriteFile(fakes / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened + "'\n", true);
    const std::string path = "PATH=" + fakes.string() + ":/usr/local/bin:/usr/bin:/bin";
    const std::string target = (m_home / ".local/opt/Quavertonwick").string();
    // The colour of the filled progress bar, as ImageMagick prints it.
    const std::string barColor = "srgb(119,190,255)";

    StartInstaller({path});
    std::string id = WaitForWindow("Installer$");
    ASSERT_FALSE(id.empty()) << "no installer window";
    Geometry window = GeometryOf(id);
    Click(window, 156, 285); // the licence box
    Click(window, 480, 259); // "安装"
    // The progress panel: the bar fills up to its right end.
    bool full = false;
    // The wait also ends when a message box appears. A run that fails, or ends before the full bar
    // is caught, therefore stops the wait early, and `full` records whether the bar was seen.
    EXPECT_TRUE(WaitUntil(
        [&] {
            full = PixelAt(id, 493, 260) == barColor;
            return full || !Windows("^提示$").empty();
        },
        TestSupport::kSetupRunWait));
    EXPECT_TRUE(full) << "the full bar was not seen";
    Screenshot(id, "InstallerXServerTest_Progress");
    // "安装完成!" follows, over the finish panel with "立刻体验".
    const std::string message = WaitForWindow("^提示$", TestSupport::kSetupRunWait);
    ASSERT_FALSE(message.empty()) << Log();
    Screenshot(id, "InstallerXServerTest_Finish");
    Screenshot(message, "InstallerXServerTest_InstallDone");
    EXPECT_NE(Log().find("提示: 安装完成!"), std::string::npos) << Log();
    // The installer's next frame can reach the server after the message window.
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(id, 225, 247) == "srgb(43,46,59)"; }, TestSupport::kSetupWindowWait))
        << "no launch button";
    // Once the finish panel is showing, the bar's pixel has a different colour.
    EXPECT_NE(PixelAt(id, 493, 260), barColor) << "the progress panel is still shown";
    AnswerMessage(*m_server, [&] { return Windows("^提示$"); });
    // Once the window has painted again where the message was (the paper strip of the logo shows there).
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(id, 209, 100) == "srgb(228,220,196)"; }, TestSupport::kSetupWindowWait));
    Screenshot(id, "InstallerXServerTest_FinishPanel");

    // Every entry is in place with the CRC-32 that unzip lists.
    std::stringstream listing(TestSupport::ToolOutput({"unzip", "-v", QVK_APP_ZIP_PATH}));
    // Matches a data line of unzip -v: length, method, size, ratio, date and time, then the
    // eight-digit CRC and the name, which are the two captured groups.
    const std::regex line(R"(^\s*\d+\s+\S+\s+\d+\s+\S+\s+\S+\s+\S+\s+([0-9a-f]{8})\s+(\S+)\s*$)");
    int entries = 0;
    for (std::string text; std::getline(listing, text);) {
        std::smatch match;
        // Header, rule and total lines do not match and are skipped.
        if (!std::regex_match(text, match, line)) {
            continue;
        }
        ++entries;
        std::FILE* file = std::fopen((target + "/" + match[2].str()).c_str(), "rb");
        ASSERT_NE(file, nullptr) << match[2];
        const auto crc = Setup::FileCrc32(file);
        std::fclose(file);
        ASSERT_TRUE(crc.has_value());
        char hex[16];
        // The CRC is printed as eight lowercase hex digits so it compares directly with unzip's
        // column.
        std::snprintf(hex, sizeof hex, "%08x", *crc);
        EXPECT_EQ(hex, match[1].str()) << match[2];
    }
    EXPECT_GT(entries, 10);
    // files.list names every entry, itself included, so its line count must equal the number of
    // entries unzip lists.
    EXPECT_EQ(TestSupport::ReadLines(target + "/files.list").size(), static_cast<size_t>(entries));
    EXPECT_TRUE(WaitUntil([&] { return !TestSupport::ReadLines(opened).empty(); }, TestSupport::kSetupWindowWait));
    // Only this fresh install opens the readme: once, and with its full path.
    EXPECT_EQ(TestSupport::ReadLines(opened), std::vector<std::string>{target + "/readme.txt"});
    // The program finds its libraries beside itself, not in the build.
    const std::string libraries = TestSupport::ToolOutput({"ldd", target + "/Quavertonwick"});
    // Each of the program's libraries must resolve to a file inside the install folder.
    for (const char* library : {"libapp.so", "liborvcore.so", "liborvapp.so", "liborvgui.so", "libqvkeditor.so"}) {
        EXPECT_NE(libraries.find(std::string(library) + " => " + target + "/" + library), std::string::npos)
            << libraries;
    }

    // The record, read with jq.
    const std::string record = (DataHome() / "Quavertonwick/install.json").string();
    // jq prints each requested field on its own line, in the order asked.
    EXPECT_EQ(TestSupport::ToolOutput({"jq", "-r",
                                       ".DisplayIcon, .DisplayName, .Version, .Publisher, .InstallLocation, "
                                       ".UninstallString",
                                       record}),
              target + "/Quavertonwick\nQuavertonwick\n" + Setup::VersionText(Setup::OwnVersion()) +
                  "\nQuavertonwick project\n" + target + "\n" + target + "/Uninstall\n");
    // The desktop files, the type and the default application.
    std::stringstream desktopFiles(TestSupport::ToolOutput({"jq", "-r", ".DesktopFiles[]", record}));
    int validated = 0;
    // Every desktop file the record names must pass desktop-file-validate with no output at all.
    for (std::string file; std::getline(desktopFiles, file); ++validated) {
        int status = -1;
        const std::string complaints = TestSupport::ToolOutput({"desktop-file-validate", file}, &status);
        EXPECT_EQ(status, 0) << file << ": " << complaints;
        EXPECT_EQ(complaints, "") << file;
    }
    EXPECT_EQ(validated, 4); // two menu entries, two desktop links
    WriteFile(m_home / "a.qvp", "QVP");
    // A file with the project extension and content is typed as the registered MIME type, and that
    // type's default handler is the program's menu entry.
    EXPECT_EQ(RunWithEnvironment({"xdg-mime", "query", "filetype", (m_home / "a.qvp").string()}),
              "application/x-quavertonwick-project\n");
    EXPECT_EQ(RunWithEnvironment({"xdg-mime", "query", "default", "application/x-quavertonwick-project"}),
              "quavertonwick.desktop\n");
    std::ifstream entryFile(DataHome() / "applications/quavertonwick.desktop");
    const std::string entry((std::istreambuf_iterator<char>(entryFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(TestSupport::ParseExec(TestSupport::ExecLine(entry)),
              (std::vector<std::string>{target + "/Quavertonwick", "%f"}));
    // The window may have moved during the run, so its position is read again before the close
    // click.
    window = GeometryOf(id);
    Click(window, 530, 12);
    EXPECT_EQ(WaitForExit(), 0) << Log();

    // The same installer again offers repair, which ends with "修复完成！" and opens no readme.
    StartInstaller({path});
    id = WaitForWindow("Installer$");
    ASSERT_FALSE(id.empty()) << "no installer window";
    window = GeometryOf(id);
    Screenshot(id, "InstallerXServerTest_RepairPage");
    Click(window, 156, 285);
    Click(window, 480, 259); // "修复"
    ASSERT_FALSE(WaitForWindow("^提示$", TestSupport::kSetupRunWait).empty()) << Log();
    EXPECT_NE(Log().find("提示: 修复完成！"), std::string::npos) << Log();
    AnswerMessage(*m_server, [&] { return Windows("^提示$"); });
    window = GeometryOf(id);
    Click(window, 530, 12);
    EXPECT_EQ(WaitForExit(), 0) << Log();
    // The repair run opened nothing, so the readme count is still one.
    EXPECT_EQ(TestSupport::ReadLines(opened).size(), 1u);
}

// The installer's window in this process, on the private X server.
class InstallerWindowTest : public InstallerXServerTest {
protected:
    void SetUp() override {
        // Stops here when the base class skipped or failed, before the environment is changed.
        InstallerXServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The same variables the child installer receives, set in this process for the window
        // under test.
        m_environment.set("DISPLAY", m_server->display());
        m_environment.set("SDL_VIDEODRIVER", "x11");
        m_environment.set("HOME", m_home.string());
        m_environment.set("XDG_DATA_HOME", DataHome().string());
        m_environment.set("XDG_CONFIG_HOME", (m_home / ".config").string());
        m_environment.set("XDG_DESKTOP_DIR", (m_home / "Desktop").string());
        m_environment.set("XDG_CURRENT_DESKTOP", "");
        // The readme goes to a fake opener that notes what it was given.
        WriteFile(m_temp.path() / "fakes/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + OpenedLog() + "'\n",
                  true);
        const char* path = std::getenv("PATH");
        m_environment.set("PATH",
                          (m_temp.path() / "fakes").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
        // Messages are recorded as "caption: text" instead of opening modal boxes, which would
        // block the loop the test drives.
        Setup::SetMessageBoxHook([this](const std::string& text, const std::string& caption, Setup::CMessageIcon) {
            m_messages.push_back(caption + ": " + text);
        });
        // A quit request left over from an earlier test would end the loop at once.
        Setup::CApplication::Instance().ResetQuit();
        // SDL video must be running before any window is created; on failure, SDL's error text is
        // printed.
        ASSERT_TRUE(Setup::CApplication::Instance().EnsureVideo()) << SDL_GetError();
    }

    void TearDown() override {
        if (m_window != nullptr) {
            m_window->Destroy();
        }
        m_window.reset();
        // The hook is cleared, so a later test shows real message boxes unless it sets a hook of
        // its own.
        Setup::SetMessageBoxHook({});
        Setup::CApplication::Instance().ResetQuit();
        InstallerXServerTest::TearDown();
    }

    std::string OpenedLog() const { return m_temp.file("opened.txt"); }
    // Whether the fake opener has been given the readme `times` times (it runs on after the install returns).
    bool ReadmeOpened(size_t times) const {
        // Waits for at least `times` lines and then requires exactly that many, so an extra
        // opening already logged by then fails the check.
        return WaitUntil([&] { return TestSupport::ReadLines(OpenedLog()).size() >= times; },
                         TestSupport::kSetupWindowWait) &&
               TestSupport::ReadLines(OpenedLog()).size() == times;
    }

    Setup::Installer::CMainWindow& Open(const Setup::CSetupResources& resources = Setup::EmbeddedSetupResources()) {
        // Only one window under test exists at a time: the previous one is destroyed before the
        // next one is made.
        if (m_window != nullptr) {
            m_window->Destroy();
            m_window.reset();
        }
        Setup::CApplication::Instance().ResetQuit();
        m_messages.clear();
        m_window = std::make_unique<Setup::Installer::CMainWindow>(resources);
        // The window is frameless, fixed at 550 by 300 and not maximizable. Its title differs from
        // the installer's own, so the test's window can be told apart.
        m_window->systemFrame = false;
        m_window->fixedSize = true;
        m_window->maximizable = false;
        EXPECT_TRUE(m_window->Create(nullptr, "installer under test", 100, 100, 550, 300));
        TestSupport::ShowWindow(*m_server, *m_window, "installer under test");
        return *m_window;
    }

    bool Pump(const std::function<bool()>& done) {
        return WaitUntil(
            [&] {
                // Each round runs one non-blocking turn of the loop before checking, so the window
                // handles its events and the run can advance between checks.
                Setup::CApplication::Instance().RunOnce(0);
                return done();
            },
            TestSupport::kSetupRunWait);
    }

    // Ticks the licence box, sets the target (when nothing is installed) and presses the action button.
    void PressInstall(Setup::Installer::CMainWindow& window, const std::string& target = "") {
        // In repair and update there is no path edit at all, so `target` must be left empty in
        // those modes.
        window.LicenceBox()->checked = true;
        if (!target.empty()) {
            window.PathEdit()->SetText(target);
        }
        window.Install();
    }

    // Runs the loop until the install run has finished (or the window has gone).
    bool PumpToFinish(Setup::Installer::CMainWindow& window) {
        return Pump([&] {
            // A failed run requests a quit instead of reaching Finished, so a quit request also
            // ends the pump.
            return window.UnpackState() == Setup::Installer::CMainWindow::CUnpackState::Finished ||
                   Setup::CApplication::Instance().QuitRequested();
        });
    }

    TestSupport::ScopedEnvironment m_environment;
    std::unique_ptr<Setup::Installer::CMainWindow> m_window;
    std::vector<std::string> m_messages;
};

// A small application: a program, the readme and the project-file icon.
std::vector<TestSupport::ArchiveEntry> SmallApplication() {
    // Three entries; with the files.list the archive adds, the install writes four files.
    return {{"Quavertonwick", "#!/bin/sh\nexit 0\n", true},
            {"readme.txt", "Quavertonwick\r\n"},
            {"resources/qvp.png", std::string(300, 'p')}};
}

// Every file below `root` with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& root) {
    // Size and modification time are both kept, so a file rewritten with the same size still shows
    // up as changed.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = {entry.file_size(), fs::last_write_time(entry.path())};
        }
    }
    return files;
}

TEST_F(InstallerWindowTest, PageFollowsTheMode) {
    {
        Setup::Installer::CMainWindow& window = Open();
        // With no record the mode is a fresh install, with an editable path that defaults to
        // ~/.local/opt.
        EXPECT_EQ(window.Mode(), CInstallMode::Install);
        EXPECT_EQ(Text(window.PageTitle()), "Quavertonwick " + Setup::VersionText(Setup::OwnVersion()) + " 安装");
        ASSERT_NE(window.PathEdit(), nullptr);
        EXPECT_EQ(window.PathEdit()->GetText(), (m_home / ".local/opt/Quavertonwick").string());
        EXPECT_EQ(window.GetInstallPath(), (m_home / ".local/opt/Quavertonwick").string());
        EXPECT_TRUE(window.BrowseButton()->enabled);
        EXPECT_EQ(window.ActionButton()->text, "安装");
        // A trailing slash is dropped from the path the install will use.
        window.PathEdit()->SetText("/music/box/");
        EXPECT_EQ(window.GetInstallPath(), "/music/box");
        window.Destroy();
    }
    {
        // A record with this installer's own version turns the page into a repair of the recorded
        // location, with no path to edit and the browse button disabled.
        WriteRecord(Setup::VersionText(Setup::OwnVersion()), "/opt/Quavertonwick");
        Setup::Installer::CMainWindow& window = Open();
        EXPECT_EQ(window.Mode(), CInstallMode::Repair);
        EXPECT_EQ(Text(window.PageTitle()), "Quavertonwick " + Setup::VersionText(Setup::OwnVersion()) + " 修复");
        EXPECT_EQ(Text(window.NoticeLabel()),
                  "*检测到您的计算机中已经安装了当前版本的Quavertonwick，本次安装为修复模式");
        EXPECT_EQ(Text(window.LocationLabel()), "/opt/Quavertonwick");
        EXPECT_EQ(window.PathEdit(), nullptr);
        EXPECT_FALSE(window.BrowseButton()->enabled);
        EXPECT_EQ(window.ActionButton()->text, "修复");
        EXPECT_EQ(window.GetInstallPath(), "/opt/Quavertonwick");
        window.Destroy();
    }
    {
        // An older recorded version turns the page into an update.
        WriteRecord(VersionWithPatch(-1), "/opt/Quavertonwick");
        Setup::Installer::CMainWindow& window = Open();
        EXPECT_EQ(window.Mode(), CInstallMode::Update);
        EXPECT_EQ(Text(window.PageTitle()), "Quavertonwick " + Setup::VersionText(Setup::OwnVersion()) + " 更新");
        EXPECT_EQ(Text(window.NoticeLabel()), "*检测到您的计算机中已经安装了Quavertonwick，本次安装为更新");
        EXPECT_EQ(window.ActionButton()->text, "更新");
    }
}

TEST_F(InstallerWindowTest, LicenceWindowShowsTheLicenceText) {
    Setup::Installer::CMainWindow& window = Open();
    window.OpenLicence();
    ASSERT_NE(window.LicenceWindow(), nullptr);
    const std::string text = window.LicenceWindow()->TextEdit()->GetText();
    EXPECT_NE(text.find("用户许可协议"), std::string::npos);
    // The licence text keeps its CR LF line ends.
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    // The licence window is at most 500 high, and its text wraps into more than ten lines.
    EXPECT_LE(window.LicenceWindow()->ClientHeight(), 500);
    EXPECT_GT(window.LicenceWindow()->TextEdit()->WrappedLines().size(), 10u);
}

TEST_F(InstallerWindowTest, BrowseRunsTheFolderPickerWithoutAShell) {
    const fs::path bin = m_temp.path() / "bin";
    const fs::path args = m_temp.path() / "args.txt";
    WriteFile(bin / "zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.string() + "'\necho /opt\n", true);
    // Only the fakes and the X tools the test itself runs are on PATH: a real zenity in /usr/bin must not be
    // found once the fake is gone.
    for (const char* tool : {"env", "xdotool", "xprop"}) {
        fs::create_symlink(TestSupport::FindTool(tool), bin / tool);
    }
    m_environment.set("PATH", bin.string());
    Setup::Installer::CMainWindow& window = Open();
    window.Browse();
    // The picker runs without blocking, so the loop is pumped until the edit changes. The
    // program's folder name is appended to the chosen /opt.
    EXPECT_TRUE(Pump([&] { return window.PathEdit()->GetText() == "/opt/Quavertonwick"; }))
        << window.PathEdit()->GetText();
    // Each argument arrives as a line of its own, so the title containing a space was passed as a
    // single argument.
    EXPECT_EQ(TestSupport::ReadLines(args.string()),
              (std::vector<std::string>{"--file-selection", "--directory", "--title=请选择文件夹"}));

    // kdialog where zenity is absent; a folder named as the program is kept.
    fs::remove(bin / "zenity");
    WriteFile(bin / "kdialog",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.string() + "'\necho /music/quavertonwick\n", true);
    window.Browse();
    EXPECT_TRUE(Pump([&] { return window.PathEdit()->GetText() == "/music/quavertonwick"; }))
        << window.PathEdit()->GetText();
    EXPECT_EQ(TestSupport::ReadLines(args.string()).front(), "--getexistingdirectory");

    // Cancelled: nothing changes.
    WriteFile(bin / "kdialog", "#!/bin/sh\nexit 1\n", true);
    window.Browse();
    // A picker that exits with status 1 gives no folder; the wait is only for the picker to
    // finish.
    EXPECT_TRUE(Pump([&] { return !window.FolderPickerOpen(); }));
    EXPECT_EQ(window.PathEdit()->GetText(), "/music/quavertonwick");

    // Neither tool: a message, and nothing changes. The message is a real modal window here: another thread
    // answers it.
    Setup::SetMessageBoxHook({});
    fs::remove(bin / "kdialog");
    std::string message;
    std::thread answer([&] {
        WaitUntil(
            [&] {
                // The box is looked up under the class name setup_tests rather than installer,
                // because this process opens it.
                const auto ids = Windows("^提示$", "setup_tests");
                if (!ids.empty()) {
                    message = ids.front();
                }
                return !message.empty();
            },
            TestSupport::kSetupWindowWait);
        // Until the box has gone: a key sent before the window manager gave it the focus is lost, and the
        // modal loop would wait for ever.
        WaitUntil(
            [&] {
                const auto ids = Windows("^提示$", "setup_tests");
                if (ids.empty()) {
                    return true;
                }
                TestSupport::PressKeyIn(*m_server, ids.front(), "Return");
                return false;
            },
            TestSupport::kSetupWindowWait);
    });
    // Browse stays in the modal message loop until the other thread has answered the box, so the
    // thread can be joined right after.
    window.Browse();
    answer.join();
    EXPECT_FALSE(message.empty()) << "no message without a folder picker";
    EXPECT_EQ(window.PathEdit()->GetText(), "/music/quavertonwick");
}

TEST_F(InstallerWindowTest, ClosingTheLastWindowEndsTheLoop) {
    Setup::CWindow window;
    ASSERT_TRUE(window.Create(nullptr, "loop under test", 50, 50, 200, 100));
    TestSupport::ShowWindow(*m_server, window, "loop under test");
    // A synthetic close event for the only window. Run handles it, destroys the window and returns
    // once no window is left.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = window.NativeId();
    SDL_PushEvent(&close);
    Setup::CApplication::Instance().Run();
    EXPECT_TRUE(Setup::CApplication::Instance().Windows().empty());
    EXPECT_TRUE(window.destroyed);
}

} // namespace

namespace {

TEST_F(InstallerWindowTest, ChecksRefuseWithTheirMessageAndWriteNothing) {
    const std::vector<unsigned char> archive = TestSupport::MakeArchive(m_temp.file("app.zip"), SmallApplication());
    const Setup::CSetupResources resources = TestSupport::WithArchive(archive);
    WriteFile(m_temp.path() / "a-file", "not a folder");
    const auto before = Listing(m_temp.path());
    struct Case {
        const char* what;
        bool licence;
        std::string target;
        std::optional<std::uint64_t> freeBytes; // nullopt: the query fails
        std::string message;
    };
    const std::string home = m_home.string() + "/.local/opt/Quavertonwick";
    constexpr std::uint64_t kBlock = 4096;
    std::uint64_t need = 0;
    {
        Setup::Installer::CMainWindow& window = Open(resources);
        need = Setup::BytesNeededOnDisk(window.Archive(), kBlock);
        // Each of the four files takes a whole block, beyond the bytes the archive lists.
        EXPECT_GE(need, window.Archive().TotalUncompressedSize() + 4 * kBlock);
    }
    char numbers[160];
    // The refusal prints free and needed space in megabytes with %f. Both are `need` here, because
    // the probe reports exactly that many bytes free.
    std::snprintf(numbers, sizeof numbers, "\n可用空间：%f mb\n需要空间：%f mb", need / 1048576.0, need / 1048576.0);
    // Each case breaks one condition that must refuse the install before anything is written. The
    // rest are left passing, with the licence ticked and 1 TiB free.
    const std::vector<Case> cases = {
        {"licence unticked", false, home, std::uint64_t{1} << 40, "提示: 请阅读并同意用户许可协议"},
        {"empty path", true, "", std::uint64_t{1} << 40, "Error: 路径无效"},
        {"only a slash", true, "/", std::uint64_t{1} << 40, "Error: 路径无效"},
        {"up from the root", true, "/music/../..", std::uint64_t{1} << 40, "Error: 路径无效"},
        {"relative path", true, "music/Quavertonwick", std::uint64_t{1} << 40, "Error: 路径无效"},
        {"a percent sign", true, m_home.string() + "/100% Music/Quavertonwick", std::uint64_t{1} << 40,
         "Error: 安装位置的路径中不能含有“%”，请选择其他位置"},
        {"free space query fails", true, home, std::nullopt, "Error: 路径无效，或检查磁盘剩余空间失败"},
        {"free space equal to the need", true, home, need, std::string("Error: 目标位置剩余空间不足") + numbers},
        {"under a file", true, (m_temp.path() / "a-file/Quavertonwick").string(), std::uint64_t{1} << 40,
         "Error: 目标位置无效！请尝试其他位置"},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.what);
        Setup::Installer::CMainWindow& window = Open(resources);
        // The probe replaces the real free-space query, so the space cases do not depend on the
        // disk.
        window.freeSpaceProbe = [&](const std::string&) -> std::optional<Setup::CFreeSpace> {
            if (!check.freeBytes) {
                return std::nullopt;
            }
            return Setup::CFreeSpace{*check.freeBytes, kBlock};
        };
        window.LicenceBox()->checked = check.licence;
        // An empty text would keep the default: the edit is set directly.
        window.PathEdit()->SetText(check.target);
        window.Install();
        // Each case must produce exactly its one message. The state must stay idle, no progress
        // panel may be shown, and the temp folder must be unchanged.
        EXPECT_EQ(m_messages, std::vector<std::string>{check.message});
        EXPECT_EQ(window.UnpackState(), Setup::Installer::CMainWindow::CUnpackState::Idle);
        EXPECT_EQ(window.ProgressPanel()->window, nullptr);
        EXPECT_EQ(Listing(m_temp.path()), before);
    }
    // One byte more than the need passes.
    Setup::Installer::CMainWindow& window = Open(resources);
    // need + 1 bytes free passes: the check asks for strictly more than the need, as the case with
    // exactly the need shows.
    window.freeSpaceProbe = [&](const std::string&) { return Setup::CFreeSpace{need + 1, kBlock}; };
    PressInstall(window, home);
    EXPECT_EQ(m_messages, std::vector<std::string>{});
    EXPECT_EQ(window.UnpackState(), Setup::Installer::CMainWindow::CUnpackState::Unpacking);
    EXPECT_TRUE(PumpToFinish(window));
    EXPECT_TRUE(ReadmeOpened(1));
}

TEST_F(InstallerWindowTest, InstallRepairAndUpdateEndWithTheirMessagesAndTheReadme) {
    const std::vector<unsigned char> archive = TestSupport::MakeArchive(m_temp.file("app.zip"), SmallApplication());
    const Setup::CSetupResources resources = TestSupport::WithArchive(archive);
    // The folder name contains a blank, to check that the desktop entries quote it.
    const std::string target = m_home.string() + "/My Music/Quavertonwick";
    // With a Desktop folder present, the run also writes the two desktop links.
    fs::create_directories(m_home / "Desktop");
    {
        Setup::Installer::CMainWindow& window = Open(resources);
        PressInstall(window, target);
        // During the run the progress panel belongs to the window and the close button is hidden.
        ASSERT_EQ(window.ProgressPanel()->window, &window);
        EXPECT_FALSE(window.CloseButton()->visible);
        EXPECT_TRUE(PumpToFinish(window));
        EXPECT_EQ(window.ProgressBar()->value, 1.0f); // exactly
        EXPECT_EQ(window.FinishPanel()->window, &window);
        EXPECT_TRUE(window.CloseButton()->visible);
        EXPECT_EQ(m_messages, std::vector<std::string>{"提示: 安装完成!"});
        EXPECT_TRUE(
            WaitUntil([&] { return TestSupport::ReadLines(OpenedLog()).size() == 1; }, TestSupport::kSetupWindowWait));
        EXPECT_EQ(TestSupport::ReadLines(OpenedLog()), std::vector<std::string>{target + "/readme.txt"});
        EXPECT_TRUE(fs::exists(m_home / "Desktop/quavertonwick.desktop"));
        EXPECT_TRUE(fs::exists(m_home / "Desktop/Quavertonwick-使用说明.desktop"));
        EXPECT_EQ(fs::status(target + "/Quavertonwick").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
        // The install folder has a blank: the entries still validate and name the program as one argument.
        for (const fs::path& file :
             {DataHome() / "applications/quavertonwick.desktop",
              DataHome() / "applications/quavertonwick-uninstall.desktop", m_home / "Desktop/quavertonwick.desktop",
              m_home / "Desktop/Quavertonwick-使用说明.desktop"}) {
            int status = -1;
            const std::string complaints = TestSupport::ToolOutput({"desktop-file-validate", file.string()}, &status);
            EXPECT_EQ(status, 0) << file << ": " << complaints;
            EXPECT_EQ(complaints, "") << file;
        }
        std::ifstream entryFile(m_home / "Desktop/quavertonwick.desktop");
        const std::string entry((std::istreambuf_iterator<char>(entryFile)), std::istreambuf_iterator<char>());
        EXPECT_EQ(TestSupport::ParseExec(TestSupport::ExecLine(entry)),
                  (std::vector<std::string>{target + "/Quavertonwick", "%f"}));
    }
    {
        Setup::Installer::CMainWindow& window = Open(resources);
        ASSERT_EQ(window.Mode(), CInstallMode::Repair);
        EXPECT_EQ(window.GetInstallPath(), target);
        // A repair takes the recorded location, so no path is passed.
        PressInstall(window);
        EXPECT_TRUE(PumpToFinish(window));
        EXPECT_EQ(m_messages, std::vector<std::string>{"提示: 修复完成！"});
        EXPECT_EQ(TestSupport::ReadLines(OpenedLog()).size(), 1u) << "a repair opened the readme";
    }
    {
        // An older version recorded at the same location makes the next run an update.
        WriteRecord(VersionWithPatch(-1), target);
        Setup::Installer::CMainWindow& window = Open(resources);
        ASSERT_EQ(window.Mode(), CInstallMode::Update);
        PressInstall(window);
        EXPECT_TRUE(PumpToFinish(window));
        EXPECT_EQ(m_messages, std::vector<std::string>{"提示: 更新完成！"});
        // The repair's opener, had there been one, was started before this one.
        EXPECT_TRUE(
            WaitUntil([&] { return TestSupport::ReadLines(OpenedLog()).size() >= 2; }, TestSupport::kSetupWindowWait));
        // The update opens the readme again; the repair did not, so there are two lines in all.
        EXPECT_EQ(TestSupport::ReadLines(OpenedLog()).size(), 2u);
        // The update wrote the own version again.
        const auto record = Setup::DetectInstalledVersion(InstallRecordFile());
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->version, Setup::OwnVersion());
    }
}

TEST_F(InstallerWindowTest, HostileEntryNamesRefuseTheInstallBeforeWriting) {
    const auto before = Listing(m_temp.path());
    for (const std::string name : {"../escaped.txt", "/tmp/absolute.txt", "a/../../b.txt", "back\\slash.txt",
                                   "control\x01.txt", "line\nfeed.txt"}) {
        SCOPED_TRACE(name);
        auto entries = SmallApplication();
        entries.push_back({name, "evil"});
        const fs::path zip = m_temp.path() / "bad.zip";
        const std::vector<unsigned char> archive = TestSupport::MakeArchive(zip.string(), entries);
        // The zip file is removed, so the listing compares only what the installer itself might
        // write.
        fs::remove(zip);
        // The window is constructed without Create: the entry names are checked before any window
        // or file exists.
        Setup::Installer::CMainWindow window(TestSupport::WithArchive(archive));
        EXPECT_FALSE(window.CanRun());
        ASSERT_EQ(m_messages.size(), 1u);
        // rfind at position 0 checks that the message starts with the invalid-name text.
        EXPECT_EQ(m_messages[0].rfind("安装程序错误: 安装包中的文件名无效，无法安装：", 0), 0u) << m_messages[0];
        m_messages.clear();
        // The refusal requested a quit; that request is cleared before the next case.
        Setup::CApplication::Instance().ResetQuit();
        EXPECT_EQ(Listing(m_temp.path()), before);
    }
    // The absolute name must not have been written outside the temp folder either.
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt"));
}

TEST_F(InstallerWindowTest, RepairWhileTheProgramRunsIsRefusedAndChangesNothing) {
    std::ifstream sleepProgram(TestSupport::FindTool("sleep"), std::ios::binary);
    auto entries = SmallApplication();
    // The program entry holds the sleep binary, so the installed program can run and keep running.
    entries[0].bytes.assign(std::istreambuf_iterator<char>(sleepProgram), {});
    const std::vector<unsigned char> archive = TestSupport::MakeArchive(m_temp.file("app.zip"), entries);
    const Setup::CSetupResources resources = TestSupport::WithArchive(archive);
    const std::string target = m_home.string() + "/.local/opt/Quavertonwick";
    {
        Setup::Installer::CMainWindow& window = Open(resources);
        PressInstall(window);
        ASSERT_TRUE(PumpToFinish(window));
        ASSERT_EQ(m_messages, std::vector<std::string>{"提示: 安装完成!"});
        EXPECT_TRUE(ReadmeOpened(1));
    }
    const pid_t running = TestSupport::Spawn({target + "/Quavertonwick", "300"}, {});
    ASSERT_GT(running, 0);
    // Waits until /proc shows the process running the installed file, so the file is in use before
    // the repair starts.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code error;
            return fs::read_symlink("/proc/" + std::to_string(running) + "/exe", error) == target + "/Quavertonwick";
        },
        TestSupport::kSetupWindowWait));
    const auto before = Snapshot(m_home);
    Setup::Installer::CMainWindow& window = Open(resources);
    ASSERT_EQ(window.Mode(), CInstallMode::Repair);
    PressInstall(window);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("提示: 检查到文件: Quavertonwick 被占用，无法安装", 0), 0u) << m_messages[0];
    EXPECT_EQ(window.UnpackState(), Setup::Installer::CMainWindow::CUnpackState::Idle);
    EXPECT_EQ(Snapshot(m_home), before);
    kill(running, SIGKILL);
    TestSupport::WaitExit(running);
}

TEST_F(InstallerWindowTest, AnEntryThatCannotBeWrittenEndsTheRunAndRemovesWhatItMade) {
    const std::vector<unsigned char> archive = TestSupport::MakeArchive(m_temp.file("app.zip"), SmallApplication());
    const std::string target = m_home.string() + "/.local/opt/Quavertonwick";
    // A folder where the readme goes cannot be replaced by a file.
    fs::create_directories(target + "/readme.txt/inside");
    const auto before = Listing(m_home);
    Setup::Installer::CMainWindow& window = Open(TestSupport::WithArchive(archive));
    PressInstall(window);
    // The program comes first in the archive and is written; readme.txt then fails on the folder.
    // The program must be removed again.
    EXPECT_TRUE(PumpToFinish(window));
    EXPECT_EQ(m_messages, std::vector<std::string>{"安装失败: 无法写入文件：readme.txt（磁盘空间不足或没有写入权限）\n"
                                                   "本次安装新建的文件和文件夹已删除，请检查磁盘空间后重新安装。"});
    // A failed run requests a quit.
    EXPECT_TRUE(Setup::CApplication::Instance().QuitRequested());
    // The program written before it is gone again; the folders that were there stay.
    EXPECT_EQ(Listing(m_home), before);
    // After a failed install there is no record, and the readme is never opened.
    EXPECT_FALSE(fs::exists(InstallRecordFile()));
    EXPECT_EQ(TestSupport::ReadLines(OpenedLog()), std::vector<std::string>{});
}

// A tmpfs of `size` mounted on a fresh folder for the test's life (the tests run as root where they may
// mount).
class ScopedTmpfs {
public:
    // The folder is made first. mount needs root; when it fails, the errno text is kept for the
    // skip message.
    ScopedTmpfs(const fs::path& folder, const std::string& size) : m_folder(folder) {
        fs::create_directories(folder);
        const std::string options = "size=" + size + ",mode=0755";
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            m_mounted = true;
        } else {
            m_error = std::strerror(errno);
        }
    }
    ~ScopedTmpfs() {
        if (m_mounted) {
            // MNT_DETACH unmounts the file system even while the folder is still in use.
            umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Error() const { return m_error; }
    std::uint64_t FreeBlocks() const {
        struct statvfs space {};
        // Blocks free to unprivileged users, or 0 when statvfs fails.
        return statvfs(m_folder.c_str(), &space) == 0 ? space.f_bavail : 0;
    }

private:
    fs::path m_folder;
    bool m_mounted = false;
    std::string m_error;
};

// The small application with two data files of 200 KiB each: more than a 256 KiB disk holds.
std::vector<TestSupport::ArchiveEntry> ApplicationTooLargeFor256K() {
    auto entries = SmallApplication();
    // Two files of 200 KiB each, 400 KiB in all, more than the 256 KiB tmpfs holds.
    entries.push_back({"data/first.bin", std::string(200 * 1024, 'a')});
    entries.push_back({"data/second.bin", std::string(200 * 1024, 'b')});
    return entries;
}

TEST_F(InstallerWindowTest, ADiskThatFillsPartWayKeepsNothingOfTheRun) {
    const fs::path disk = m_temp.path() / "disk";
    ScopedTmpfs tmpfs(disk, "256k");
    if (!tmpfs.Mounted()) {
        QVK_SKIP_OR_FAIL("cannot mount a tmpfs here (" + tmpfs.Error() + "); the test runs as root");
    }
    WriteFile(disk / "music/keep.txt", "the user's own file");
    // The free block count before the run, compared afterwards to show that nothing the run wrote
    // still takes up room.
    const std::uint64_t freeBefore = tmpfs.FreeBlocks();
    const auto before = Listing(disk);
    const std::vector<unsigned char> archive =
        TestSupport::MakeArchive(m_temp.file("app.zip"), ApplicationTooLargeFor256K());
    const std::string target = (disk / "music/Box/Quavertonwick").string();

    // The real check counts the disk's blocks: refused before anything is written.
    {
        // With the real probe, the space check counts the tmpfs blocks and refuses the install.
        Setup::Installer::CMainWindow& window = Open(TestSupport::WithArchive(archive));
        PressInstall(window, target);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].rfind("Error: 目标位置剩余空间不足", 0), 0u) << m_messages[0];
        EXPECT_EQ(Listing(disk), before);
    }
    // A disk that fills while the files are written (another program took the room after the check).
    Setup::Installer::CMainWindow& window = Open(TestSupport::WithArchive(archive));
    // The probe claims 1 TiB free, so the check passes and the disk fills up during unpacking.
    window.freeSpaceProbe = [](const std::string&) { return Setup::CFreeSpace{std::uint64_t{1} << 40, 4096}; };
    PressInstall(window, target);
    ASSERT_EQ(window.UnpackState(), Setup::Installer::CMainWindow::CUnpackState::Unpacking);
    EXPECT_TRUE(PumpToFinish(window));
    ASSERT_EQ(m_messages.size(), 1u);
    // first.bin fits and second.bin does not, so the run fails on second.bin.
    EXPECT_EQ(m_messages[0], "安装失败: 无法写入文件：data/second.bin（磁盘空间不足或没有写入权限）\n"
                             "本次安装新建的文件和文件夹已删除，请检查磁盘空间后重新安装。");
    // Every file and folder of the run is gone, the user's file stays, and the disk has its room back.
    EXPECT_EQ(Listing(disk), before);
    EXPECT_EQ(tmpfs.FreeBlocks(), freeBefore);
    EXPECT_FALSE(fs::exists(InstallRecordFile()));
    EXPECT_EQ(TestSupport::ReadLines(OpenedLog()), std::vector<std::string>{});
}

TEST_F(InstallerWindowTest, ARepairThatFillsTheDiskKeepsTheRecordForTheUninstaller) {
    const fs::path disk = m_temp.path() / "disk";
    ScopedTmpfs tmpfs(disk, "256k");
    if (!tmpfs.Mounted()) {
        QVK_SKIP_OR_FAIL("cannot mount a tmpfs here (" + tmpfs.Error() + "); the test runs as root");
    }
    const std::string target = (disk / "Quavertonwick").string();
    {
        const std::vector<unsigned char> small = TestSupport::MakeArchive(m_temp.file("small.zip"), SmallApplication());
        Setup::Installer::CMainWindow& window = Open(TestSupport::WithArchive(small));
        // Four small files fit, though not beside the margin the check asks for.
        window.freeSpaceProbe = [](const std::string&) { return Setup::CFreeSpace{std::uint64_t{1} << 40, 4096}; };
        PressInstall(window, target);
        ASSERT_EQ(window.UnpackState(), Setup::Installer::CMainWindow::CUnpackState::Unpacking)
            << testing::PrintToString(m_messages);
        ASSERT_TRUE(PumpToFinish(window));
        ASSERT_EQ(m_messages, std::vector<std::string>{"提示: 安装完成!"});
        EXPECT_TRUE(ReadmeOpened(1));
    }
    const auto installed = Listing(disk);
    // The record as the first install wrote it, compared byte for byte after the failed repair.
    const std::string record = TestSupport::ReadWholeFile(InstallRecordFile());
    const std::vector<unsigned char> large =
        TestSupport::MakeArchive(m_temp.file("large.zip"), ApplicationTooLargeFor256K());
    Setup::Installer::CMainWindow& window = Open(TestSupport::WithArchive(large));
    ASSERT_EQ(window.Mode(), CInstallMode::Repair);
    // Again the probe claims plenty of room, so the repair starts and then fills the disk.
    window.freeSpaceProbe = [](const std::string&) { return Setup::CFreeSpace{std::uint64_t{1} << 40, 4096}; };
    PressInstall(window);
    EXPECT_TRUE(PumpToFinish(window));
    EXPECT_EQ(m_messages,
              std::vector<std::string>{
                  "安装失败: 无法写入文件：data/second.bin（磁盘空间不足或没有写入权限）\n"
                  "本次新建的文件已删除；原有的安装记录仍在，可再次修复，或用“Quavertonwick-拆卸”删除已安装的程序。"});
    // What the first install put there is still there, listed by the record it wrote.
    EXPECT_EQ(Listing(disk), installed);
    EXPECT_EQ(TestSupport::ReadWholeFile(InstallRecordFile()), record);
    // files.list still lists only the small install's entries, itself last.
    EXPECT_EQ(TestSupport::ReadLines(target + "/files.list"),
              (std::vector<std::string>{"Quavertonwick", "readme.txt", "resources/qvp.png", "files.list"}));
}

TEST_F(InstallerWindowTest, ARegistrationFailureSaysWhetherTheUninstallerCanRemoveTheRest) {
    const std::vector<unsigned char> archive = TestSupport::MakeArchive(m_temp.file("app.zip"), SmallApplication());
    const std::string target = m_home.string() + "/.local/opt/Quavertonwick";
    {
        SCOPED_TRACE("the record cannot be written");
        // A file where the record's folder belongs: without a record the run takes its files back.
        WriteFile(DataHome() / "Quavertonwick", "in the way");
        const auto before = Listing(m_home);
        Setup::Installer::CMainWindow& window = Open(TestSupport::WithArchive(archive));
        PressInstall(window);
        EXPECT_TRUE(PumpToFinish(window));
        EXPECT_EQ(m_messages, std::vector<std::string>{"安装失败: 注册表或lnk写入失败或不完整\n"
                                                       "本次安装新建的文件和文件夹已删除，请检查磁盘空间后重新安装。"});
        EXPECT_TRUE(Setup::CApplication::Instance().QuitRequested());
        EXPECT_EQ(Listing(m_home), before);
        // The blocking file is removed, so the second case can write the record.
        fs::remove(DataHome() / "Quavertonwick");
    }
    {
        SCOPED_TRACE("a desktop link cannot be written");
        // A folder sits where a desktop link goes, so writing the links fails after the record has
        // been written. The same call also creates the Desktop folder.
        fs::create_directories(m_home / "Desktop/Quavertonwick-使用说明.desktop/in-the-way");
        Setup::Installer::CMainWindow& window = Open(TestSupport::WithArchive(archive));
        PressInstall(window);
        EXPECT_TRUE(PumpToFinish(window));
        EXPECT_EQ(m_messages, std::vector<std::string>{"安装失败: 注册表或lnk写入失败或不完整，请尝试重新安装！\n"
                                                       "安装记录已写入，也可用“Quavertonwick-拆卸”删除已安装的程序。"});
        EXPECT_TRUE(Setup::CApplication::Instance().QuitRequested());
        // The files stay, and the record that names them.
        const auto record = Setup::DetectInstalledVersion(InstallRecordFile());
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->location, target);
        EXPECT_TRUE(fs::exists(target + "/Quavertonwick"));
    }
}

TEST_F(InstallerWindowTest, CloseIsRefusedWhileUnpacking) {
    const std::vector<unsigned char> archive = TestSupport::MakeArchive(m_temp.file("app.zip"), SmallApplication());
    Setup::Installer::CMainWindow& window = Open(TestSupport::WithArchive(archive));
    // The close event goes straight to the window's handler, bypassing the loop.
    auto close = [&] {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = window.NativeId();
        window.HandleEvent(event);
    };
    PressInstall(window);
    ASSERT_EQ(window.UnpackState(), Setup::Installer::CMainWindow::CUnpackState::Unpacking);
    // While the run is unpacking, close is ignored: the window is not destroyed and keeps its
    // native window.
    close();
    EXPECT_FALSE(window.destroyed);
    EXPECT_NE(window.NativeWindow(), nullptr);
    EXPECT_TRUE(PumpToFinish(window));
    // Once the run has finished, the same close event destroys the window.
    close();
    EXPECT_TRUE(window.destroyed);
    EXPECT_TRUE(ReadmeOpened(1));
}

} // namespace

namespace {

TEST_F(InstallerWindowTest, LaunchStartsTheInstalledProgramInItsFolderAndQuits) {
    const std::string marker = m_temp.file("launched.txt");
    auto entries = SmallApplication();
    entries[0].bytes = "#!/bin/sh\npwd > '" + marker + ".part'\nprintf '%s\\n' \"$#\" >> '" + marker + ".part'\nmv '" +
                       marker + ".part' '" + marker + "'\n";
    const std::vector<unsigned char> archive = TestSupport::MakeArchive(m_temp.file("app.zip"), entries);
    // The folder name contains a blank, $HOME and single quotes, which a shell would split or
    // expand.
    const std::string target = m_home.string() + "/Box $HOME 'q'/Quavertonwick";
    Setup::Installer::CMainWindow& window = Open(TestSupport::WithArchive(archive));
    PressInstall(window, target);
    ASSERT_TRUE(PumpToFinish(window));
    EXPECT_TRUE(ReadmeOpened(1));
    window.Launch();
    // Launch requests a quit as soon as it has started the program.
    EXPECT_TRUE(Setup::CApplication::Instance().QuitRequested());
    // Started without a shell: the folder's name reaches the program as it is, with no arguments.
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(marker); }, TestSupport::kSetupWindowWait));
    EXPECT_EQ(TestSupport::ReadLines(marker), (std::vector<std::string>{target, "0"}));
}

} // namespace
