/*
 * Exercises the uninstaller against a real install on a private X server, in two ways.
 * UninstallerWindowTest drives the installer's and uninstaller's windows inside this process.
 * SetUp points HOME, the XDG variables and PATH into a temporary folder. Install unpacks a small
 * archive through the installer window, Open builds the uninstall window, and Pump runs the
 * application loop until a condition holds. Message boxes go through a hook into m_messages.
 * UninstallRoundTripTest instead spawns the built installer, and the Uninstall it unpacked, as
 * separate programs, drives them with xdotool and reads titles, geometry and pixels with xprop,
 * xwininfo and ImageMagick; both compare home-folder listings from before and after.
 */
#include "setup/framework/CApplication.h"
#include "setup/framework/CButton.h"
#include "setup/framework/CCheckBox.h"
#include "setup/framework/CMessageBox.h"
#include "setup/framework/CPanel.h"
#include "setup/framework/CProgress.h"
#include "setup/framework/CTextEdit.h"
#include "setup/installer/CMainWindow.h"
#include "setup/uninstaller/CMainWindow.h"

#include "tests/setup/SetupTestSupport.h"
#include "tests/setup/SetupXWaits.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using TestSupport::WaitUntil;
using UninstallWindow = Setup::Uninstaller::CMainWindow;

// The uninstaller's final message in the "caption: text" form that the hook set in SetUp records.
const char* kDoneMessage = "拆卸完成: Quavertonwick已经从您的计算机中移除。";

// Parent folders are made first so a nested path such as "fakes/xdg-open" can be written in one
// call; executable files get mode 0755 so the shell fakes can run from PATH.
void WriteSetupFile(const fs::path& path, const std::string& text, bool executable = false) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (executable) {
        chmod(path.c_str(), 0755);
    }
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string because
// the failed stream yields no characters.
std::string ReadSetupFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file, folder and link below `root`.
std::set<std::string> SetupListing(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Names are stored relative to root, so with root m_home an entry reads
        // ".config/mimeapps.list" and listings taken at different times compare by name.
        names.insert(fs::relative(entry.path(), root).string());
    }
    return names;
}

// Every file below `root` with its contents.
std::map<std::string, std::string> Contents(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Entries that are not regular files, folders among them, map to "<dir>", so an added or
        // removed empty folder still changes the map.
        files[fs::relative(entry.path(), root).string()] =
            entry.is_regular_file() ? ReadSetupFile(entry.path()) : "<dir>";
    }
    return files;
}

// `names` with every folder that holds one of them.
std::set<std::string> WithFolders(const std::set<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& name : names) {
        // Walks up by parent_path until the path is empty: ".local/opt/Quavertonwick/note.txt"
        // adds itself, ".local/opt/Quavertonwick", ".local/opt" and ".local", the same form as
        // SetupListing's entries.
        for (fs::path path = name; !path.empty(); path = path.parent_path()) {
            out.insert(path.string());
        }
    }
    return out;
}

std::string ScreenshotFolder() {
    // /proc/self/exe resolves to the running test binary; two parent_path steps go from the binary
    // to the parent of its folder, where "test-output" is created.
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "test-output";
    fs::create_directories(folder);
    return folder.string();
}

// The uninstaller's window in this process on the private X server, after an install by the installer's
// window, with HOME and the XDG folders in a temporary folder.
class UninstallerWindowTest : public testing::Test {
protected:
    // Skips the test when there is no X server; every variable change goes through m_environment.
    void SetUp() override {
        m_server = &TestSupport::SharedXServer();
        QVK_SKIP_WITHOUT_X(*m_server);
        m_home = m_temp.path() / "home";
        fs::create_directories(m_home / "Desktop");
        m_environment.set("DISPLAY", m_server->display());
        m_environment.set("SDL_VIDEODRIVER", "x11");
        m_environment.set("HOME", m_home.string());
        m_environment.set("XDG_DATA_HOME", DataHome().string());
        m_environment.set("XDG_CONFIG_HOME", (m_home / ".config").string());
        m_environment.set("XDG_DESKTOP_DIR", (m_home / "Desktop").string());
        m_environment.set("XDG_CURRENT_DESKTOP", "");
        // The installer hands the readme to xdg-open: a fake that does nothing.
        WriteSetupFile(m_temp.path() / "fakes/xdg-open", "#!/bin/sh\nexit 0\n", true);
        // The fakes folder comes before the inherited PATH so the fake xdg-open is found first;
        // with no PATH set, "/usr/bin:/bin" is used instead.
        const char* path = std::getenv("PATH");
        m_environment.set("PATH",
                          (m_temp.path() / "fakes").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
        // Records each message box as "caption: text" in m_messages, which the tests compare as
        // whole vectors.
        Setup::SetMessageBoxHook([this](const std::string& text, const std::string& caption, Setup::CMessageIcon) {
            m_messages.push_back(caption + ": " + text);
        });
        // Clears a quit request left by an earlier test, since Pump conditions and the assertions
        // read QuitRequested.
        Setup::CApplication::Instance().ResetQuit();
        // A failed video start stops the test and prints SDL's error text.
        ASSERT_TRUE(Setup::CApplication::Instance().EnsureVideo()) << SDL_GetError();
    }

    // The window is destroyed before it is freed, and the hook, whose lambda captures this, is
    // removed so it does not outlive the fixture.
    void TearDown() override {
        if (m_window != nullptr) {
            m_window->Destroy();
        }
        m_window.reset();
        Setup::SetMessageBoxHook({});
        Setup::CApplication::Instance().ResetQuit();
    }

    fs::path DataHome() const { return m_home / ".local/share"; }
    fs::path Target() const { return m_home / ".local/opt/Quavertonwick"; }

    // Each poll runs one pass of the loop with a zero argument, then checks done; returns false if
    // kSetupRunWait passes first, which callers assert.
    bool Pump(const std::function<bool()>& done) {
        return WaitUntil(
            [&] {
                Setup::CApplication::Instance().RunOnce(0);
                return done();
            },
            TestSupport::kSetupRunWait);
    }

    // Installs a small application with the installer's window, into `target` when one is given.
    void Install(const std::string& target = "") {
        // Nine entries, the first two flagged executable; a non-empty m_program replaces the
        // program's shell script, which RefusalsChangeNothing uses to install a copy of sleep.
        const std::vector<TestSupport::ArchiveEntry> entries = {
            {"Quavertonwick", m_program.empty() ? "#!/bin/sh\nexit 0\n" : m_program, true},
            {"Uninstall", "#!/bin/sh\nexit 0\n", true},
            {"libapp.so", std::string(5000, 'l')},
            {"readme.txt", "Quavertonwick\r\n"},
            {"presets/Music Box 20.json", "{}"},
            {"resources/qvp.png", std::string(300, 'p')},
            {"resources/icons/logo.png", std::string(200, 'i')},
            {"resources/icons/quavertonwick-48.png", std::string(100, 'q')},
            {"resources/icon_window_logo_1.svg", "<svg/>"}};
        m_archive = TestSupport::MakeArchive(m_temp.file("app.zip"), entries);
        Setup::CApplication::Instance().ResetQuit();
        Setup::Installer::CMainWindow installer(TestSupport::WithArchive(m_archive));
        ASSERT_TRUE(installer.Create(nullptr, "installer under test", 100, 100, 550, 300));
        TestSupport::ShowWindow(*m_server, installer, "installer under test");
        // The licence box is ticked through its field rather than a click, which Install then
        // requires to proceed.
        installer.LicenceBox()->checked = true;
        if (!target.empty()) {
            installer.PathEdit()->SetText(target);
        }
        installer.Install();
        // A quit request also ends the wait, so a failing install stops the loop early instead of
        // waiting out the timeout.
        ASSERT_TRUE(Pump([&] {
            return installer.UnpackState() == Setup::Installer::CMainWindow::CUnpackState::Finished ||
                   Setup::CApplication::Instance().QuitRequested();
        }));
        installer.Destroy();
        // A good install shows exactly one message; clearing it leaves m_messages holding only
        // what the uninstaller shows.
        ASSERT_EQ(m_messages, std::vector<std::string>{"提示: 安装完成!"});
        m_messages.clear();
        Setup::CApplication::Instance().ResetQuit();
    }

    // Replaces any earlier window so one test can open the uninstaller several times. The window
    // is created and shown only when CanRun accepts the installation; otherwise the caller gets an
    // uncreated window whose refusal message is already in m_messages.
    UninstallWindow& Open() {
        if (m_window != nullptr) {
            m_window->Destroy();
            m_window.reset();
        }
        Setup::CApplication::Instance().ResetQuit();
        m_window = std::make_unique<UninstallWindow>();
        if (m_window->CanRun()) {
            // Tool window, fixed size, not maximizable, 400 by 150: the same form the round-trip
            // test checks on the real program.
            m_window->toolWindow = true;
            m_window->fixedSize = true;
            m_window->maximizable = false;
            EXPECT_TRUE(m_window->Create(nullptr, "Quavertonwick 拆卸", 100, 100, 400, 150));
            TestSupport::ShowWindow(*m_server, *m_window, "Quavertonwick 拆卸");
        }
        return *m_window;
    }

    // Delivers a synthetic close-box event straight to the window's handler, addressed by its
    // native id, without going through the X server.
    void Close(UninstallWindow& window) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = window.NativeId();
        window.HandleEvent(event);
    }

    // Confirms and runs the loop until the program would end.
    void ConfirmAndFinish(UninstallWindow& window) {
        window.Confirm();
        // Confirm switches to Deleting at once; the files go during later loop passes.
        ASSERT_EQ(window.DeleteState(), UninstallWindow::CDeleteState::Deleting);
        // The close box does nothing while the files go.
        Close(window);
        EXPECT_FALSE(window.destroyed);
        // The loop runs until the uninstaller asks to quit; by then the state must be Finished and
        // the bar full at 1.0.
        ASSERT_TRUE(Pump([] { return Setup::CApplication::Instance().QuitRequested(); }));
        EXPECT_EQ(window.DeleteState(), UninstallWindow::CDeleteState::Finished);
        EXPECT_FLOAT_EQ(window.ProgressBar()->value, 1.0f);
    }

    TestSupport::XServer* m_server = nullptr;
    TestSupport::TempDir m_temp;
    fs::path m_home;
    // Contents for the installed "Quavertonwick" entry; empty means the default shell script.
    std::string m_program;
    std::vector<unsigned char> m_archive;
    TestSupport::ScopedEnvironment m_environment;
    // Kept across Open calls so the next Open and TearDown can destroy it.
    std::unique_ptr<UninstallWindow> m_window;
    std::vector<std::string> m_messages;
};

TEST_F(UninstallerWindowTest, RemovesWhatTheInstallMadeAndKeepsTheUsersFiles) {
    // The user's own default applications, which the install and the removal keep.
    const std::string mimeApps = "[Default Applications]\ntext/plain=gedit.desktop\n\n"
                                 "[Added Associations]\nimage/png=eog.desktop;\n";
    WriteSetupFile(m_home / ".config/mimeapps.list", mimeApps);
    // Taken after mimeapps.list is written and before the install, so it already includes the
    // user's settings file.
    const auto before = SetupListing(m_home);
    Install();
    ASSERT_TRUE(fs::exists(Target() / "Uninstall"));
    ASSERT_TRUE(fs::exists(DataHome() / "applications/quavertonwick-uninstall.desktop"));
    // The user's files: a style preset and the usage data beside the settings, a note in the install folder.
    const std::set<std::string> userFiles = {".local/share/Quavertonwick/StylePresets/Mine.json",
                                             ".local/share/Quavertonwick/UsageData.dat",
                                             ".local/opt/Quavertonwick/note.txt"};
    for (const std::string& file : userFiles) {
        WriteSetupFile(m_home / file, "mine");
    }
    // Config.json is not in userFiles, so the final listing check requires the removal to delete
    // it while its folder stays for the user's files.
    WriteSetupFile(DataHome() / "Quavertonwick/Config.json", "{}");

    UninstallWindow& window = Open();
    ASSERT_TRUE(window.CanRun()) << testing::PrintToString(m_messages);
    EXPECT_EQ(window.FileList().size(), 10u);
    ConfirmAndFinish(window);
    EXPECT_EQ(m_messages, std::vector<std::string>{kDoneMessage});

    // Expected result: the home as before, plus each user file and every folder holding one;
    // anything else the install added must be gone.
    std::set<std::string> expected = before;
    const auto kept = WithFolders(userFiles);
    expected.insert(kept.begin(), kept.end());
    EXPECT_EQ(SetupListing(m_home), expected);
    for (const std::string& file : userFiles) {
        EXPECT_EQ(ReadSetupFile(m_home / file), "mine") << file;
    }
    // The user's default applications survive byte for byte, including the blank line between
    // sections.
    EXPECT_EQ(ReadSetupFile(m_home / ".config/mimeapps.list"), mimeApps);
}

TEST_F(UninstallerWindowTest, APathTypedWithDotsIsStoredCleanAndEveryFolderGoes) {
    const auto before = SetupListing(m_home);
    // The typed path holds "..", "." and a trailing slash; it should resolve to
    // music/new/Quavertonwick.
    Install(m_home.string() + "/music/old/../new/./Quavertonwick/");
    const fs::path target = m_home / "music/new/Quavertonwick";
    ASSERT_TRUE(fs::exists(target / "Quavertonwick"));
    // "old" appears only before "..", so creating folders from the raw text would leave music/old
    // behind.
    EXPECT_FALSE(fs::exists(m_home / "music/old")) << "a folder named only on the way up was made";
    const std::string record = ReadSetupFile(DataHome() / "Quavertonwick/install.json");
    EXPECT_NE(record.find("\"InstallLocation\": \"" + target.string() + "\""), std::string::npos) << record;
    // The stored location must hold no ".." anywhere, not just match the resolved path.
    EXPECT_EQ(record.find(".."), std::string::npos) << record;
    // The program's icon, in the sizes the archive has, where the menu entry's Icon= finds it.
    EXPECT_EQ(ReadSetupFile(DataHome() / "icons/hicolor/48x48/apps/quavertonwick.png"), std::string(100, 'q'));
    EXPECT_EQ(ReadSetupFile(DataHome() / "icons/hicolor/scalable/apps/quavertonwick.svg"), "<svg/>");
    EXPECT_NE(ReadSetupFile(DataHome() / "applications/quavertonwick.desktop").find("\nIcon=quavertonwick\n"),
              std::string::npos);

    UninstallWindow& window = Open();
    ASSERT_TRUE(window.CanRun()) << testing::PrintToString(m_messages);
    ConfirmAndFinish(window);
    EXPECT_EQ(m_messages, std::vector<std::string>{kDoneMessage});
    // Every folder the install made is gone with it: the home is as it was.
    EXPECT_EQ(SetupListing(m_home), before);
}

TEST_F(UninstallerWindowTest, CancelOrTheCloseBoxChangesNothing) {
    Install();
    const auto before = Contents(m_home);
    {
        UninstallWindow& window = Open();
        ASSERT_TRUE(window.CanRun());
        // Calls the Cancel button's handler directly: it requests a quit and leaves deletion Idle.
        window.CancelButton()->onClick();
        EXPECT_TRUE(Setup::CApplication::Instance().QuitRequested());
        EXPECT_EQ(window.DeleteState(), UninstallWindow::CDeleteState::Idle);
    }
    {
        UninstallWindow& window = Open();
        // The second window goes through the close box: it is destroyed and the next loop pass
        // returns false.
        Close(window);
        EXPECT_TRUE(window.destroyed);
        EXPECT_FALSE(Setup::CApplication::Instance().RunOnce(0));
    }
    EXPECT_EQ(m_messages, std::vector<std::string>{});
    // Contents compares file bytes as well as names, so neither way out touched any file.
    EXPECT_EQ(Contents(m_home), before);
}

TEST_F(UninstallerWindowTest, RefusalsChangeNothing) {
    // No installation at all.
    {
        const auto before = Contents(m_home);
        // With no install record, CanRun is false before any window is made, and it also requests
        // a quit.
        EXPECT_FALSE(Open().CanRun());
        EXPECT_EQ(m_messages, std::vector<std::string>{"错误: 启动失败，未找到已安装的Quavertonwick"});
        EXPECT_TRUE(Setup::CApplication::Instance().QuitRequested());
        EXPECT_EQ(Contents(m_home), before);
    }
    // The installed program runs: a copy of sleep installed as the program.
    std::ifstream sleepProgram(TestSupport::FindTool("sleep"), std::ios::binary);
    // The sleep binary's bytes become the installed program so it can be left running from the
    // install folder.
    m_program.assign(std::istreambuf_iterator<char>(sleepProgram), {});
    m_messages.clear();
    Install();
    const pid_t running = TestSupport::Spawn({(Target() / "Quavertonwick").string(), "300"}, {});
    ASSERT_GT(running, 0);
    // Polls /proc/<pid>/exe until it names the installed file, so the uninstaller is opened only
    // once that process runs from the install folder.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code error;
            return fs::read_symlink("/proc/" + std::to_string(running) + "/exe", error) == Target() / "Quavertonwick";
        },
        TestSupport::kSetupWindowWait));
    {
        const auto before = Contents(m_home);
        EXPECT_FALSE(Open().CanRun());
        EXPECT_EQ(m_messages, std::vector<std::string>{
                                  "错误: 卸载程序启动失败，请确认已关闭Quavertonwick进程、没有任何程序文件被占用"});
        EXPECT_EQ(Contents(m_home), before);
    }
    // Killed and reaped before the next case, so there only the missing files.list causes the
    // refusal.
    kill(running, SIGKILL);
    TestSupport::WaitExit(running);
    // files.list is gone.
    fs::remove(Target() / "files.list");
    {
        m_messages.clear();
        const auto before = Contents(m_home);
        EXPECT_FALSE(Open().CanRun());
        EXPECT_EQ(m_messages, std::vector<std::string>{"错误: 卸载程序启动失败，files.list文件丢失..."});
        EXPECT_EQ(Contents(m_home), before);
    }
}

TEST_F(UninstallerWindowTest, WithoutADataFolderTheSettingsStayAndTheRemovalGoesOn) {
    Install();
    WriteSetupFile(DataHome() / "Quavertonwick/Config.json", "{}");
    // A hostile line added to the list reaches nothing outside.
    WriteSetupFile(m_home / "sentinel.txt", "mine");
    // Appends a CRLF-ended entry climbing three folders from .local/opt/Quavertonwick:
    // Quavertonwick, opt, .local, which lands on m_home/sentinel.txt, and that file must survive.
    std::ofstream(Target() / "files.list", std::ios::app | std::ios::binary) << "../../../sentinel.txt\r\n";
    UninstallWindow& window = Open();
    ASSERT_TRUE(window.CanRun());
    // Cleared only after CanRun accepted the install, so just the removal runs without a data
    // folder: it reports an error first, keeps Config.json, yet still removes the install folder,
    // the record and the menu entry.
    m_environment.set("HOME", "");
    m_environment.set("XDG_DATA_HOME", "");
    ConfirmAndFinish(window);
    EXPECT_EQ(m_messages, (std::vector<std::string>{"Error: SHGetSpecialFolderPath failed!", kDoneMessage}));
    EXPECT_EQ(ReadSetupFile(DataHome() / "Quavertonwick/Config.json"), "{}");
    EXPECT_EQ(ReadSetupFile(m_home / "sentinel.txt"), "mine");
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_FALSE(fs::exists(DataHome() / "Quavertonwick/install.json"));
    EXPECT_FALSE(fs::exists(DataHome() / "applications/quavertonwick.desktop"));
}

} // namespace

namespace {

// The real installer and the Uninstall it unpacked, as programs on the private X server.
class UninstallRoundTripTest : public testing::Test {
protected:
    // Skips without X, and skips or fails without ImageMagick's import, which every pixel check
    // and screenshot needs; this process's own environment is left as it is.
    void SetUp() override {
        m_server = &TestSupport::SharedXServer();
        QVK_SKIP_WITHOUT_X(*m_server);
        if (TestSupport::FindTool("import").empty()) {
            QVK_SKIP_OR_FAIL("import is not installed (scripts/install-deps installs imagemagick)");
        }
        m_home = m_temp.path() / "home";
        fs::create_directories(m_home / "Desktop");
        // Both programs run with the fakes folder first on PATH, so the installer's xdg-open call
        // does nothing.
        WriteSetupFile(m_temp.path() / "fakes/xdg-open", "#!/bin/sh\nexit 0\n", true);
    }

    void TearDown() override {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            TestSupport::WaitExit(m_pid);
        }
    }

    fs::path DataHome() const { return m_home / ".local/share"; }

    // "NAME=value" pairs for env; PATH is fixed rather than inherited, with the fakes folder
    // first.
    std::vector<std::string> Environment() const {
        return {"DISPLAY=" + m_server->display(),
                "SDL_VIDEODRIVER=x11",
                "HOME=" + m_home.string(),
                "XDG_DATA_HOME=" + DataHome().string(),
                "XDG_CONFIG_HOME=" + (m_home / ".config").string(),
                "XDG_DESKTOP_DIR=" + (m_home / "Desktop").string(),
                "XDG_CURRENT_DESKTOP=",
                "PATH=" + (m_temp.path() / "fakes").string() + ":/usr/local/bin:/usr/bin:/bin"};
    }

    // Runs the program through env with those variables, logging its output to program.log; m_pid
    // is kept so TearDown can kill a program still running.
    void Start(const std::vector<std::string>& program) {
        std::vector<std::string> argv = {"env"};
        const auto environment = Environment();
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.insert(argv.end(), program.begin(), program.end());
        m_pid = TestSupport::Spawn(argv, {}, m_temp.file("program.log").c_str());
        ASSERT_GT(m_pid, 0);
    }

    std::string Log() const { return ReadSetupFile(m_temp.file("program.log")); }

    // The ids of the program's viewable windows whose title matches `pattern` (titles read with xprop, since
    // xdotool's name search does not read SDL's UTF-8 titles).
    std::vector<std::string> Windows(const std::string& pattern, const std::string& program) const {
        // Candidate ids come from the WM class name matched exactly, anchored at both ends.
        std::stringstream out(m_server->run({"xdotool", "search", "--classname", "^" + program + "$"}));
        std::vector<std::string> ids;
        const std::regex title(pattern);
        for (std::string id; out >> id;) {
            const std::string property = m_server->run({"xprop", "-id", id, "_NET_WM_NAME"});
            // The title is the text between the first and last quote of xprop's output; a window
            // without one is skipped.
            const size_t open = property.find('"');
            const size_t close = property.rfind('"');
            if (open != std::string::npos && close > open &&
                std::regex_search(property.substr(open + 1, close - open - 1), title) &&
                m_server->run({"xwininfo", "-id", id}).find("IsViewable") != std::string::npos) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    std::string WaitForWindow(const std::string& pattern, const std::string& program,
                              double seconds = TestSupport::kSetupWindowWait) {
        std::string id;
        WaitUntil(
            [&] {
                const auto ids = Windows(pattern, program);
                // Takes the first matching window; returns an empty id when none appears before
                // the timeout.
                id = ids.empty() ? "" : ids.front();
                return !id.empty();
            },
            seconds);
        return id;
    }

    // Presses Enter on the message until it has gone.
    void Answer(const std::string& pattern, const std::string& program) {
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto ids = Windows(pattern, program);
                // Done once no matching window remains; until then each poll presses Return in the
                // first one.
                if (ids.empty()) {
                    return true;
                }
                TestSupport::PressKeyIn(*m_server, ids.front(), "Return");
                return false;
            },
            TestSupport::kSetupWindowWait));
    }

    int WaitForExit() {
        int status = 0;
        // A timeout returns -1 and leaves m_pid set, so TearDown still kills the program.
        if (!WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, TestSupport::kSetupWindowWait)) {
            return -1;
        }
        m_pid = -1;
        // A normal exit returns its code; a signal gives 128 plus its number, e.g. SIGKILL (9)
        // gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    struct Origin {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // Parses xwininfo's output; a field that is not found becomes -1.
    Origin GeometryOf(const std::string& id) const {
        const std::string info = m_server->run({"xwininfo", "-id", id});
        auto field = [&](const std::string& name) {
            std::smatch match;
            return std::regex_search(info, match, std::regex(name + ":\\s+(-?\\d+)")) ? std::stoi(match[1]) : -1;
        };
        return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
    }

    // x and y are offsets from the window's absolute upper-left corner; --sync waits until the
    // pointer has moved before the click.
    void Click(const std::string& id, int x, int y) {
        const Origin window = GeometryOf(id);
        ASSERT_TRUE(
            m_server->xdotool({"mousemove", "--sync", std::to_string(window.x + x), std::to_string(window.y + y)}));
        ASSERT_TRUE(m_server->xdotool({"click", "1"}));
    }

    // Captures the window into a scratch file and asks convert for one pixel, returned in a form
    // like "srgb(28,30,38)".
    std::string PixelAt(const std::string& id, int x, int y) const {
        TestSupport::TempDir scratch;
        const std::string file = scratch.file("window.png");
        m_server->run({"import", "-window", id, file});
        return TestSupport::ToolOutput(
            {"convert", file, "-format", "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]", "info:"});
    }

    void Screenshot(const std::string& id, const std::string& name) {
        // Saved under the test-output folder so the drawn pages can be inspected after the run.
        m_server->run({"import", "-window", id, ScreenshotFolder() + "/" + name + ".png"});
    }

    TestSupport::XServer* m_server = nullptr;
    TestSupport::TempDir m_temp;
    fs::path m_home;
    pid_t m_pid = -1;
};

TEST_F(UninstallRoundTripTest, InstallThenUninstallLeavesOnlyTheUsersFiles) {
    const auto before = SetupListing(m_home);
    const fs::path target = m_home / ".local/opt/Quavertonwick";

    Start({QVK_INSTALLER_PATH});
    const std::string installer = WaitForWindow("Installer$", "installer");
    ASSERT_FALSE(installer.empty()) << "no installer window";
    Click(installer, 156, 285); // the licence box
    Click(installer, 480, 259); // "安装"
    // Unpacking the real archive may take up to 240 seconds before the message appears; the log is
    // printed on failure.
    ASSERT_FALSE(WaitForWindow("^提示$", "installer", 240.0).empty()) << Log();
    Answer("^提示$", "installer");
    Click(installer, 530, 12);
    // The installer must end with exit code 0 before the uninstall starts.
    ASSERT_EQ(WaitForExit(), 0) << Log();
    ASSERT_TRUE(fs::exists(target / "Uninstall"));

    // The user's files: a style preset and the usage data in the data folder, a note in the install folder,
    // and the settings the program wrote.
    const std::set<std::string> userFiles = {".local/share/Quavertonwick/StylePresets/Mine.json",
                                             ".local/share/Quavertonwick/UsageData.dat",
                                             ".local/opt/Quavertonwick/note.txt"};
    for (const std::string& file : userFiles) {
        WriteSetupFile(m_home / file, "mine");
    }
    WriteSetupFile(DataHome() / "Quavertonwick/Config.json", "{}");

    // Started as the menu starts it: the uninstall entry's Exec line.
    const std::string entry = ReadSetupFile(DataHome() / "applications/quavertonwick-uninstall.desktop");
    // The menu entry must carry the uninstaller's name line exactly, between newlines.
    ASSERT_NE(entry.find("\nName=Quavertonwick-拆卸\n"), std::string::npos) << entry;
    const std::vector<std::string> exec = TestSupport::ParseExec(TestSupport::ExecLine(entry));
    // The Exec line must be just the unpacked Uninstall path, with no arguments.
    ASSERT_EQ(exec, std::vector<std::string>{(target / "Uninstall").string()});
    // The record's UninstallString names the same program.
    EXPECT_EQ(
        TestSupport::ToolOutput({"jq", "-r", ".UninstallString", (DataHome() / "Quavertonwick/install.json").string()}),
        exec[0] + "\n");
    Start(exec);
    const std::string id = WaitForWindow("^Quavertonwick 拆卸$", "Uninstall");
    ASSERT_FALSE(id.empty()) << "no uninstaller window\n" << Log();
    const Origin window = GeometryOf(id);
    // The real window has the size and utility type that the fixture's Open sets.
    EXPECT_EQ(window.width, 400);
    EXPECT_EQ(window.height, 150);
    EXPECT_NE(m_server->run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}).find("_NET_WM_WINDOW_TYPE_UTILITY"),
              std::string::npos);
    // The "确定" button's background, then the page's, once the program has drawn its first frame (the window
    // can be mapped before that frame reaches the server).
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(id, 10, 10) == "srgb(28,30,38)"; }, TestSupport::kSetupWindowWait));
    EXPECT_EQ(PixelAt(id, 95, 70), "srgb(43,46,59)");
    Screenshot(id, "UninstallRoundTripTest_Confirm");

    Click(id, 130, 77); // "确定"
    const std::string done = WaitForWindow("^拆卸完成$", "Uninstall", TestSupport::kSetupRunWait);
    ASSERT_FALSE(done.empty()) << Log();
    // Under the final message (moved aside): the progress page with the bar full to its right end.
    Screenshot(done, "UninstallRoundTripTest_Done");
    ASSERT_TRUE(m_server->xdotool({"windowmove", "--sync", done, "0", "0"}));
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(id, 340, 55) == "srgb(119,190,255)"; }, TestSupport::kSetupWindowWait));
    Screenshot(id, "UninstallRoundTripTest_Progress");
    Answer("^拆卸完成$", "Uninstall");
    EXPECT_EQ(WaitForExit(), 0) << Log();
    // The final message also reaches the program's output in program.log.
    EXPECT_NE(Log().find("拆卸完成: Quavertonwick已经从您的计算机中移除。"), std::string::npos) << Log();

    std::set<std::string> expected = before;
    const auto kept = WithFolders(userFiles);
    expected.insert(kept.begin(), kept.end());
    EXPECT_EQ(SetupListing(m_home), expected);
    for (const std::string& file : userFiles) {
        EXPECT_EQ(ReadSetupFile(m_home / file), "mine") << file;
    }
    // Asks xdg-mime, under the same environment, for the project type's default handler; empty
    // output means none remains registered.
    std::vector<std::string> query = {"env"};
    const auto environment = Environment();
    query.insert(query.end(), environment.begin(), environment.end());
    query.insert(query.end(),
                 {TestSupport::FindTool("xdg-mime"), "query", "default", "application/x-quavertonwick-project"});
    EXPECT_EQ(TestSupport::ToolOutput(query), "");
}

} // namespace
