/*
 * Tests the uninstaller's removal helpers: reading files.list, judging its names, removing listed
 * files from the install folder, dropping the program's own default from a mimeapps list, and
 * removing folders the installer created. Tests that touch disk build their fixtures under a
 * TempDir with WriteTextFile. They then check what remains, mostly by reading "sentinel" files
 * back with ReadFile.
 */
#include "setup/uninstaller/Removal.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, so a fixture at any depth takes one call. Binary mode writes
// the bytes exactly as given.
void WriteTextFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A missing or unreadable file gives an empty string rather than an exception. A sentinel that was
// removed therefore fails its equality check instead of aborting the test.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(UninstallFileList, LinesEndAtLineFeedsAndCarriageReturnsAreDropped) {
    using Names = std::vector<std::string>;
    // A carriage return is dropped wherever it appears, so "x\ry\n" gives "xy". An empty line
    // stays as an empty name. Text after the last line feed, such as "unterminated", is not a
    // name.
    const std::vector<std::pair<std::string, Names>> cases = {
        {"a\r\nb/c\r\n", {"a", "b/c"}}, {"a\nb\n", {"a", "b"}}, {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\r\nunterminated", {"a"}},   {"x\ry\n", {"xy"}},     {"", {}},
    };
    for (const auto& [bytes, names] : cases) {
        EXPECT_EQ(Setup::ParseFileList(bytes), names) << bytes;
    }
}

TEST(UninstallFileList, OnlyRelativeAsciiNamesInsideTheFolderAreSafe) {
    for (const char* name : {"Quavertonwick", "resources/qvp.png", "presets/a b.json", "files.list"}) {
        EXPECT_TRUE(Setup::IsSafeListName(name)) << name;
    }
    // The rejected names cover empty, parent references, absolute paths, backslashes, a trailing
    // slash, control bytes (tab, 0x7F) and any byte above 0x7F.
    for (const std::string& name : std::vector<std::string>{
             "", "../x", "/etc/hostname", "a/../../b", "a/..", "..", "a\\b", "dir/", std::string("a\tb"),
             std::string("caf\xC3\xA9"), std::string("\x80"), std::string("a\x7F")}) {
        EXPECT_FALSE(Setup::IsSafeListName(name)) << name;
    }
}

// Hostile lines of an edited files.list never reach a file outside the install folder.
TEST(UninstallFileList, HostileLinesLeaveFilesOutsideTheFolder) {
    TestSupport::TempDir temp;
    // The folder sits two levels under temp, so "../x" reaches opt/x and "a/../../b" reaches
    // temp/b. A sentinel is placed at every spot a hostile line could reach.
    const fs::path folder = temp.path() / "opt/Quavertonwick";
    const fs::path outside = temp.path() / "outside";
    WriteTextFile(folder / "Quavertonwick", "program");
    WriteTextFile(folder / "resources/qvp.png", "icon");
    WriteTextFile(outside / "x", "sentinel");
    WriteTextFile(outside / "secret.txt", "sentinel");
    WriteTextFile(outside / "b", "sentinel");
    WriteTextFile(temp.path() / "opt/x", "sentinel");
    WriteTextFile(temp.path() / "b", "sentinel");
    WriteTextFile(outside / std::string("caf\xC3\xA9"), "sentinel");
    // Links inside the folder: one to an outside folder, one to an outside file.
    fs::create_directory_symlink(outside, folder / "linked");
    fs::create_symlink(outside / "x", folder / "filelink");
    const std::string absolute = (outside / "secret.txt").string();

    // The lines mix parent escapes, an absolute path, backslash separators, non-ASCII names, and
    // paths through the "linked" folder link.
    const std::vector<std::string> hostile = {"../x",
                                              "../../outside/x",
                                              absolute,
                                              "a/../../b",
                                              "resources/../../../b",
                                              "linked/secret.txt",
                                              "linked/x",
                                              "..\\..\\b",
                                              "../../outside/caf\xC3\xA9",
                                              "caf\xC3\xA9",
                                              "linked/caf\xC3\xA9"};
    // Return values are ignored here; only the sentinels below decide the outcome.
    for (const std::string& name : hostile) {
        Setup::RemoveListedFile(folder.string(), name);
    }
    for (const fs::path& sentinel : {outside / "x", outside / "secret.txt", outside / "b", temp.path() / "opt/x",
                                     temp.path() / "b", outside / std::string("caf\xC3\xA9")}) {
        EXPECT_EQ(ReadFile(sentinel), "sentinel") << sentinel;
    }
    // A listed link is removed itself; its target stays.
    EXPECT_TRUE(Setup::RemoveListedFile(folder.string(), "filelink"));
    // symlink_status is needed because plain exists would follow the link and report its surviving
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "filelink")));
    EXPECT_EQ(ReadFile(outside / "x"), "sentinel");
    // A listed folder link is removed, never its folder's files.
    EXPECT_TRUE(Setup::RemoveListedFile(folder.string(), "linked"));
    EXPECT_EQ(ReadFile(outside / "secret.txt"), "sentinel");
    // The real entries go; a missing one is already gone.
    EXPECT_TRUE(Setup::RemoveListedFile(folder.string(), "Quavertonwick"));
    EXPECT_TRUE(Setup::RemoveListedFile(folder.string(), "resources/qvp.png"));
    // A listed file that is already missing counts as success, even when its folder is missing
    // too.
    EXPECT_TRUE(Setup::RemoveListedFile(folder.string(), "resources/missing.png"));
    EXPECT_TRUE(Setup::RemoveListedFile(folder.string(), "nofolder/missing.png"));
    EXPECT_FALSE(fs::exists(folder / "Quavertonwick"));
    EXPECT_FALSE(fs::exists(folder / "resources/qvp.png"));
    // Folders are not files: a listed folder stays.
    fs::create_directories(folder / "kept");
    // A real folder is refused (false) and left in place, unlike the folder link removed above.
    EXPECT_FALSE(Setup::RemoveListedFile(folder.string(), "kept"));
    EXPECT_TRUE(fs::is_directory(folder / "kept"));
}

TEST(UninstallMimeApps, OnlyTheProgramsOwnDefaultLineGoes) {
    const char* type = "application/x-quavertonwick-project";
    const char* entry = "quavertonwick.desktop";
    // Only a line in the [Default Applications] group whose whole value is the entry, with or
    // without a trailing ";", is removed. CRLF line ends survive. A value that lists another
    // program first is kept. With no final line feed, the result ends at the group header.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // The line in the defaults group goes; every other byte stays.
        {"[Default Applications]\ntext/plain=gedit.desktop\napplication/x-quavertonwick-project=quavertonwick.desktop\n"
         "\n[Added Associations]\nimage/png=eog.desktop;\n",
         "[Default Applications]\ntext/plain=gedit.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n"},
        {"[Default Applications]\r\napplication/x-quavertonwick-project=quavertonwick.desktop;\r\nx/y=z.desktop\r\n",
         "[Default Applications]\r\nx/y=z.desktop\r\n"},
        // The user chose another program since: kept.
        {"[Default Applications]\napplication/x-quavertonwick-project=other.desktop\n",
         "[Default Applications]\napplication/x-quavertonwick-project=other.desktop\n"},
        {"[Default Applications]\napplication/x-quavertonwick-project=other.desktop;quavertonwick.desktop;\n",
         "[Default Applications]\napplication/x-quavertonwick-project=other.desktop;quavertonwick.desktop;\n"},
        // Another group's line is not the default.
        {"[Added Associations]\napplication/x-quavertonwick-project=quavertonwick.desktop;\n",
         "[Added Associations]\napplication/x-quavertonwick-project=quavertonwick.desktop;\n"},
        {"[Default Applications]\napplication/x-quavertonwick-project=quavertonwick.desktop",
         "[Default Applications]\n"},
    };
    for (const auto& [before, after] : cases) {
        EXPECT_EQ(Setup::WithoutDefaultApplication(before, type, entry), after) << before;
    }
    // Group headers, blank lines and "#" comments do not count as keys.
    EXPECT_TRUE(Setup::HasNoKeys("[Default Applications]\n\n# note\n"));
    EXPECT_TRUE(Setup::HasNoKeys(""));
    EXPECT_FALSE(Setup::HasNoKeys("[Default Applications]\nx/y=z.desktop\n"));
}

TEST(UninstallFolders, OnlyEmptyCreatedFoldersGoDeepestFirst) {
    TestSupport::TempDir temp;
    const fs::path root = temp.path();
    fs::create_directories(root / "made/inner/deepest");
    fs::create_directories(root / "kept/inner");
    WriteTextFile(root / "kept/inner/user.txt", "mine");
    fs::create_directories(root / "existed");
    // Listed outermost first, as the installer writes them; the existing folder is not listed.
    Setup::RemoveEmptyCreatedFolders({(root / "made").string(), (root / "made/inner").string(),
                                      (root / "made/inner/deepest").string(), (root / "kept").string(),
                                      (root / "kept/inner").string(), "relative", (root / "made/..").string()});
    EXPECT_FALSE(fs::exists(root / "made"));
    EXPECT_EQ(ReadFile(root / "kept/inner/user.txt"), "mine");
    EXPECT_TRUE(fs::is_directory(root / "existed"));
}

} // namespace
