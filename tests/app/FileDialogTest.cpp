// The file dialog seam: the argument vectors for zenity and kdialog, and the real zenity on the private X
// server, driven with xdotool as a user would.

#include "app/platform/FileDialog.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"
#include "tests/support/Wait.h"
#include "tests/support/XServerTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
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

class FileDialogXServerTest : public TestSupport::XServerTest {
protected:
    FileDialogXServerTest() : XServerTest({"zenity", "import"}) {}

    // The mapped window titled `title`, or "" (xwininfo's tree: xdotool's search misses UTF-8-only titles).
    std::string findWindow(const std::string& title) const {
        std::stringstream tree(s_server->run({"xwininfo", "-root", "-tree"}));
        for (std::string line; std::getline(tree, line);) {
            if (line.find("\"" + title + "\": (") == std::string::npos) {
                continue;
            }
            std::stringstream fields(line);
            std::string id;
            fields >> id;
            if (TestSupport::IsMapped(*s_server, id)) {
                return id;
            }
        }
        return "";
    }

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
            s_server->xdotool({"key", "ctrl+l"});
            s_server->xdotool({"type", song});
            typed = true;
        }
        // The first Return may land while the entry still completes the name.
        s_server->xdotool({"key", "Return"});
    });
    EXPECT_EQ(chosen.outcome, Outcome::Chosen);
    EXPECT_EQ(chosen.path, song);

    const FileDialog::Result cancelled = runDriven(open, [&](const std::string& id) {
        s_server->xdotool({"windowactivate", "--sync", id});
        s_server->xdotool({"key", "Escape"});
    });
    EXPECT_EQ(cancelled.outcome, Outcome::Cancelled);
    EXPECT_EQ(cancelled.path, "");
}

} // namespace
