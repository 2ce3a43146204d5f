// The file dialog seam: the argument vectors for zenity and kdialog, and the real zenity on the private X
// server, driven with xdotool as a user would.

#include "app/platform/FileDialog.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"
#include "tests/support/Wait.h"
#include "tests/support/XServerTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace FileDialog = Qvk::FileDialog;
using Request = FileDialog::Request;
using Outcome = FileDialog::Result::Outcome;

Request SaveRequest() {
    Request request;
    request.kind = Request::Kind::Save;
    request.title = "-保存";
    request.filters = FileDialog::ParseFilter("工程文件(*.qvp)|*.qvp|MIDI文件|*.mid;*.midi|");
    request.defaultExtension = "qvp";
    request.defaultName = "Waltz";
    return request;
}

TEST(FileDialogTest, FiltersComeFromDescriptionPatternPairs) {
    const struct {
        const char* text;
        std::vector<std::pair<std::string, std::string>> filters;
    } cases[] = {
        {"工程文件(*.qvp)|*.qvp|", {{"工程文件(*.qvp)", "*.qvp"}}},
        {"A|*.a|B|*.b;*.c|", {{"A", "*.a"}, {"B", "*.b;*.c"}}},
        {"A|*.a|B|*.b", {{"A", "*.a"}, {"B", "*.b"}}},
        {"A|*.a|Lonely|", {{"A", "*.a"}}},
        {"No pattern||A|*.a|", {{"A", "*.a"}}},
        {"", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        std::vector<std::pair<std::string, std::string>> parsed;
        for (const FileDialog::Filter& filter : FileDialog::ParseFilter(test.text)) {
            parsed.emplace_back(filter.description, filter.pattern);
        }
        EXPECT_EQ(parsed, test.filters);
    }
}

TEST(FileDialogTest, ArgumentVectorsNeverGoThroughAShell) {
    // A title and names that a shell would expand stay single arguments.
    Request request = SaveRequest();
    request.defaultName = "$(touch x); `y` 'z'.qvp";
    EXPECT_EQ(
        FileDialog::ZenityArguments("/usr/bin/zenity", request),
        (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--title=-保存", "--save",
                                  "--confirm-overwrite", "--filename=$(touch x); `y` 'z'.qvp",
                                  "--file-filter=工程文件(*.qvp) | *.qvp", "--file-filter=MIDI文件 | *.mid *.midi"}));

    Request open;
    open.title = "打开";
    open.filters = FileDialog::ParseFilter("工程文件(*.qvp)|*.qvp|");
    EXPECT_EQ(FileDialog::ZenityArguments("zenity", open),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=打开",
                                        "--file-filter=工程文件(*.qvp) | *.qvp"}));

    const std::vector<std::string> kdialog = FileDialog::KdialogArguments("/usr/bin/kdialog", SaveRequest());
    ASSERT_EQ(kdialog.size(), 6u);
    EXPECT_EQ(kdialog[1], "--title");
    EXPECT_EQ(kdialog[2], "-保存");
    EXPECT_EQ(kdialog[3], "--getsavefilename");
    EXPECT_EQ(kdialog[4].substr(kdialog[4].size() - 6), "/Waltz");
    EXPECT_EQ(kdialog[5], "*.qvp|工程文件(*.qvp)\n*.mid *.midi|MIDI文件");
}

TEST(FileDialogTest, SavedNamesGetTheDefaultExtension) {
    const Request save = SaveRequest();
    EXPECT_EQ(FileDialog::WithDefaultExtension("/home/u/song", save), "/home/u/song.qvp");
    EXPECT_EQ(FileDialog::WithDefaultExtension("/home/u/song.mid", save), "/home/u/song.mid");
    EXPECT_EQ(FileDialog::WithDefaultExtension("/home/u.v/song", save), "/home/u.v/song.qvp");
    EXPECT_EQ(FileDialog::WithDefaultExtension("", save), "");
    Request open = save;
    open.kind = Request::Kind::Open;
    EXPECT_EQ(FileDialog::WithDefaultExtension("/home/u/song", open), "/home/u/song");
}

TEST(FileDialogTest, WithoutADialogProgramItIsUnavailable) {
    TestSupport::TempDir empty;
    TestSupport::ScopedEnvironment environment;
    environment.set("PATH", empty.path().string());
    environment.set("DISPLAY", ":0");
    int waits = 0;
    const FileDialog::Result result = FileDialog::Run(SaveRequest(), [&] { ++waits; });
    EXPECT_EQ(result.outcome, Outcome::Unavailable);
    EXPECT_EQ(result.path, "");
    EXPECT_EQ(waits, 0);

    // Nor without a display, whatever is installed.
    TestSupport::ScopedEnvironment noDisplay;
    noDisplay.set("PATH", "/usr/bin:/bin");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(FileDialog::Run(SaveRequest(), {}).outcome, Outcome::Unavailable);
}

// A stand-in dialog program on PATH: each run records its arguments and answers what the test laid down for
// that run (standard output and exit status).
class FakeDialog {
public:
    explicit FakeDialog(const std::string& name) {
        const std::string script = m_folder.file(name);
        std::ofstream(script) << "#!/bin/sh\n"
                                 "PATH=/usr/bin:/bin\n"
                                 "dir='"
                              << m_folder.path().string()
                              << "'\n"
                                 "n=$(cat \"$dir/count\" 2>/dev/null || echo 0); n=$((n+1)); echo $n > \"$dir/count\"\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/args$n\"\n"
                                 "cat \"$dir/answer$n\" 2>/dev/null\n"
                                 "exit $(cat \"$dir/status$n\" 2>/dev/null || echo 0)\n";
        chmod(script.c_str(), 0755);
        m_environment.set("PATH", m_folder.path().string());
        m_environment.set("DISPLAY", ":0");
    }
    // What run `run` (from 1) prints and exits with.
    void answer(int run, const std::string& output, int status) {
        std::ofstream(m_folder.file("answer" + std::to_string(run))) << output;
        std::ofstream(m_folder.file("status" + std::to_string(run))) << status;
    }
    std::vector<std::string> arguments(int run) const {
        return TestSupport::ReadLines(m_folder.file("args" + std::to_string(run)));
    }
    int runs() const {
        const std::vector<std::string> count = TestSupport::ReadLines(m_folder.file("count"));
        return count.empty() ? 0 : std::stoi(count[0]);
    }
    std::string file(const std::string& name) const { return m_folder.file(name); }

private:
    TestSupport::TempDir m_folder;
    TestSupport::ScopedEnvironment m_environment;
};

TEST(FileDialogTest, ZenityAnswersComeBackAsChosenOrCancelled) {
    FakeDialog zenity("zenity");
    zenity.answer(1, "/home/user/Waltz.qvp\n", 0);
    zenity.answer(2, "", 1);
    zenity.answer(3, "", 255);
    int waits = 0;
    const FileDialog::Result chosen = FileDialog::Run(SaveRequest(), [&] { ++waits; });
    EXPECT_EQ(chosen.outcome, Outcome::Chosen);
    EXPECT_EQ(chosen.path, "/home/user/Waltz.qvp");
    // Exactly the argument vector, each argument whole (the program's path is not among $@).
    Request started = SaveRequest();
    started.folder = FileDialog::StartFolder(started);
    std::vector<std::string> expected = FileDialog::ZenityArguments(zenity.file("zenity"), started);
    expected.erase(expected.begin());
    EXPECT_EQ(zenity.arguments(1), expected);

    EXPECT_EQ(FileDialog::Run(SaveRequest(), {}).outcome, Outcome::Cancelled);
    EXPECT_EQ(FileDialog::Run(SaveRequest(), {}).outcome, Outcome::Cancelled) << "a dialog that failed";
    EXPECT_EQ(zenity.runs(), 3);
}

TEST(FileDialogTest, NameWithoutExtensionOfAnExistingFileIsAskedAgain) {
    FakeDialog zenity("zenity");
    const std::string typed = zenity.file("song");
    std::ofstream(typed + ".qvp") << "old";
    zenity.answer(1, typed + "\n", 0);
    zenity.answer(2, typed + ".qvp\n", 0);
    const FileDialog::Result result = FileDialog::Run(SaveRequest(), {});
    EXPECT_EQ(result.outcome, Outcome::Chosen);
    EXPECT_EQ(result.path, typed + ".qvp");
    ASSERT_EQ(zenity.runs(), 2);
    const std::vector<std::string> again = zenity.arguments(2);
    EXPECT_NE(std::find(again.begin(), again.end(), "--filename=" + typed + ".qvp"), again.end());

    // A new name simply gets the extension.
    zenity.answer(3, zenity.file("new") + "\n", 0);
    EXPECT_EQ(FileDialog::Run(SaveRequest(), {}).path, zenity.file("new.qvp"));
}

TEST(FileDialogTest, KdialogStandsInWhereZenityIsMissing) {
    FakeDialog kdialog("kdialog");
    kdialog.answer(1, "/home/user/tune.mid\n", 0);
    Request open;
    open.title = "导入";
    open.filters = FileDialog::ParseFilter("mid文件(*.mid)|*.mid|");
    const FileDialog::Result result = FileDialog::Run(open, {});
    EXPECT_EQ(result.outcome, Outcome::Chosen);
    EXPECT_EQ(result.path, "/home/user/tune.mid");
    const std::vector<std::string> arguments = kdialog.arguments(1);
    ASSERT_GE(arguments.size(), 4u);
    EXPECT_EQ(arguments[0], "--title");
    EXPECT_EQ(arguments[1], "导入");
    EXPECT_EQ(arguments[2], "--getopenfilename");
    EXPECT_EQ(arguments.back(), "*.mid|mid文件(*.mid)");
}

// The dialog opens in the open project's folder; without one (or when it is gone) in the folder of the file
// chosen last, and before any choice in the home folder. Zenity is given the folder (and a save's name in
// it), kdialog its start path.
TEST(FileDialogTest, OpensInTheProjectFolderElseTheLastFolderElseHome) {
    FakeDialog zenity("zenity");
    TestSupport::TempDir home;
    TestSupport::TempDir project;
    TestSupport::TempDir chosen;
    TestSupport::ScopedEnvironment environment;
    environment.set("HOME", home.path().string());
    const auto filenameOf = [&](int run) {
        for (const std::string& argument : zenity.arguments(run)) {
            if (argument.rfind("--filename=", 0) == 0) {
                return argument.substr(11);
            }
        }
        return std::string("(none)");
    };
    // Nothing chosen yet (the earlier tests' folders are gone with them): the home folder.
    EXPECT_EQ(FileDialog::StartFolder(Request()), home.path().string());

    // The project's folder, for a save with the name in it and for an open with the folder alone.
    Request save = SaveRequest();
    save.folder = project.path().string();
    zenity.answer(1, "", 1);
    EXPECT_EQ(FileDialog::Run(save, {}).outcome, Outcome::Cancelled);
    EXPECT_EQ(filenameOf(1), project.path().string() + "/Waltz");
    Request open;
    open.title = "打开";
    open.folder = project.path().string();
    zenity.answer(2, chosen.file("tune.qvp") + "\n", 0);
    EXPECT_EQ(FileDialog::Run(open, {}).path, chosen.file("tune.qvp"));
    EXPECT_EQ(filenameOf(2), project.path().string() + "/");

    // No project folder, or one that is gone: the folder of the file chosen last.
    open.folder = "";
    zenity.answer(3, "", 1);
    FileDialog::Run(open, {});
    EXPECT_EQ(filenameOf(3), chosen.path().string() + "/");
    open.folder = project.path().string() + "/gone";
    zenity.answer(4, "", 1);
    FileDialog::Run(open, {});
    EXPECT_EQ(filenameOf(4), chosen.path().string() + "/");
    open.folder = "relative/folder"; // never taken from the working directory
    EXPECT_EQ(FileDialog::StartFolder(open), chosen.path().string());

    // kdialog starts there too.
    save.folder = FileDialog::StartFolder(save);
    EXPECT_EQ(FileDialog::KdialogArguments("kdialog", save)[4], project.path().string() + "/Waltz");
}

class FileDialogXServerTest : public TestSupport::XServerTest {
protected:
    FileDialogXServerTest() : XServerTest({"zenity", "import"}) {}

    // The mapped window titled `title`, or "" (xwininfo's tree: xdotool's search misses UTF-8-only titles).
    std::string findWindow(const std::string& title) const { return TestSupport::FindMappedWindow(*s_server, title); }

    // Runs the dialog while `drive` works it from another thread with the dialog's window id; `drive` is
    // called again until the dialog has returned.
    FileDialog::Result runDriven(const Request& request, const std::function<void(const std::string&)>& drive) {
        std::atomic<bool> done{false};
        std::thread driver([&] {
            std::string id;
            if (!TestSupport::WaitUntil([&] { return done || !(id = findWindow(request.title)).empty(); }, 60.0) ||
                done) {
                return;
            }
            TestSupport::WaitUntil(
                [&] {
                    drive(id);
                    return done.load();
                },
                60.0);
        });
        int waits = 0;
        FileDialog::Result result = FileDialog::Run(request, [&] { ++waits; });
        done = true;
        driver.join();
        EXPECT_GT(waits, 0) << "the program must keep painting while the dialog is open";
        return result;
    }
};

TEST_F(FileDialogXServerTest, RealZenityReturnsTheTypedPathAndEscapeCancels) {
    TestSupport::TempDir folder;
    const std::string song = folder.file("song one.qvp");
    std::ofstream(song) << "qvp";

    Request open;
    open.title = "打开";
    open.filters = FileDialog::ParseFilter("工程文件(*.qvp)|*.qvp|");
    bool typed = false;
    const FileDialog::Result chosen = runDriven(open, [&](const std::string& id) {
        if (!typed) {
            s_server->xdotool({"windowactivate", "--sync", id});
            s_server->run({"import", "-window", "root",
                           "png32:" + (TestSupport::TestOutputDir() / "FileDialogXServerTest_Open.png").string()});
            // The location entry first: a "/" typed into the list opens it and loses the next key.
            s_server->pressKeys({"ctrl+l"});
            s_server->xdotool({"type", song});
            typed = true;
        }
        // The first Return may land while the entry still completes the name.
        s_server->pressKeys({"Return"});
    });
    EXPECT_EQ(chosen.outcome, Outcome::Chosen);
    EXPECT_EQ(chosen.path, song);

    const FileDialog::Result cancelled = runDriven(open, [&](const std::string& id) {
        s_server->xdotool({"windowactivate", "--sync", id});
        s_server->pressKeys({"Escape"});
    });
    EXPECT_EQ(cancelled.outcome, Outcome::Cancelled);
    EXPECT_EQ(cancelled.path, "");
}

} // namespace
