/*
 * Checks PlatformShell in two steps. Classify sorts a string into a web or mail link, an existing
 * file or folder, or a refusal. Open hands accepted strings to whatever xdg-open comes first on
 * PATH. A script put first on PATH records exactly what Open passes as arguments. A refused string
 * must make Open return false and write a log line.
 */
#include "orvapp/platform/PlatformShell.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using Orv::PlatformShell;
using Target = Orv::PlatformShell::Target;

// Upper-case HTTP passes like https. The file, javascript and ftp schemes are refused, as are a
// scheme with nothing after it, embedded control characters, text that is neither a link nor an
// existing path, and the empty string.
TEST(PlatformShellTest, OnlyWebAndMailLinksAndExistingFilesAreOpened) {
    TestSupport::TempDir folder;
    const std::string file = folder.file("song.qvp");
    // The file must exist on disk, since a path to a missing file in the same folder is refused.
    std::ofstream(file) << "x";
    struct Case {
        std::string text;
        Target expected;
    };
    const Case cases[] = {
        {"https://example.org/help?a=1&b=2", Target::Link},
        {"HTTP://example.org", Target::Link},
        {"mailto:someone@example.org", Target::Link},
        {file, Target::File},
        {folder.path().string(), Target::File},
        {"file:///etc/passwd", Target::Refused},
        {"javascript:alert(1)", Target::Refused},
        {"ftp://example.org", Target::Refused},
        {"https://", Target::Refused},
        {"https://example.org/\nrm -rf ~", Target::Refused}, // control characters
        {"; rm -rf ~", Target::Refused},
        {folder.file("missing.qvp"), Target::Refused},
        {"", Target::Refused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlatformShell::Classify(c.text), c.expected) << c.text;
    }
}

TEST(PlatformShellTest, XdgOpenGetsOneArgumentAndRelativeFilesBecomeAbsolute) {
    // A stand-in xdg-open first on PATH writes its arguments, one a line, and says it is done.
    TestSupport::TempDir folder;
    const std::string record = folder.file("args.txt");
    const std::string script = folder.file("xdg-open");
    // Each argument is appended to a .part file, which is renamed to the record only at the end,
    // so the record appearing means the whole argument list has been written.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record
                          << ".part'; done\nmv '" << record << ".part' '" << record << "'\n";
    // Without the execute bit the script could not be run from PATH.
    chmod(script.c_str(), 0755);
    TestSupport::ScopedEnvironment environment;
    // /usr/bin and /bin stay on PATH so the script's sh, printf and mv still resolve.
    environment.set("PATH", folder.path().string() + ":/usr/bin:/bin");

    // Spaces, a semicolon and a command substitution must arrive as one unchanged argument; a
    // record holding exactly this one line shows that no shell split or ran them.
    const std::string link = "https://example.org/a b;$(touch /tmp/never)";
    ASSERT_TRUE(PlatformShell::Open(link));
    // Open may return before xdg-open has run, so the test polls for the record.
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return access(record.c_str(), F_OK) == 0; }));
    EXPECT_EQ(TestSupport::ReadLines(record), std::vector<std::string>{link});
    // Removing the record makes the second wait see only the second call's output.
    std::remove(record.c_str());

    // A file named like an option reaches xdg-open by its absolute path.
    const std::string cwd = std::filesystem::current_path().string();
    // With the folder as working directory, the relative name "-h" refers to the file made there.
    std::filesystem::current_path(folder.path());
    std::ofstream("-h") << "x";
    const bool opened = PlatformShell::Open("-h");
    // The working directory is restored before any ASSERT can end the test early.
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return access(record.c_str(), F_OK) == 0; }));
    // The recorded argument is the absolute path, so xdg-open cannot take it for an option.
    EXPECT_EQ(TestSupport::ReadLines(record), std::vector<std::string>{folder.file("-h")});
}

TEST(PlatformShellTest, ARefusedTargetIsLoggedAndNothingStarts) {
    bool opened = true;
    // smb is not an accepted scheme, so Open returns false and logs the refused text in quotes.
    const std::string log = TestSupport::CapturedLog([&] { opened = PlatformShell::Open("smb://server/share"); });
    EXPECT_FALSE(opened);
    EXPECT_NE(log.find("shellExecute: refused \"smb://server/share\""), std::string::npos) << log;
}
