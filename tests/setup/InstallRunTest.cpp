/*
 * Exercises the installer's file-level pieces without a window. These are the entry-name filter,
 * the desktop entry and file URL text, a file's CRC-32, writing and verifying archive entries,
 * making and removing folders, the disk-space estimate, the check for files in use, and the
 * install record with its menu entries and icons. Archives are built with
 * TestSupport::MakeArchive, whose output carries a trailing files.list entry, and are opened with
 * CArchive before InstallEntry, VerifyInstalledFiles or BytesNeededOnDisk read them. Tests that
 * spawn processes kill and reap them before the test ends.
 */
#include "setup/installer/CArchive.h"
#include "setup/installer/FilesInUse.h"
#include "setup/installer/InstallFiles.h"
#include "setup/installer/JsonStrings.h"
#include "setup/installer/Registration.h"

#include "tests/setup/SetupTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(SetupInstallFiles, EntryNamesThatLeaveTheFolderAreRefused) {
    // Accepted names include dots inside a part, a part made only of dots, hidden files and
    // non-ASCII text.
    for (const char* name : {"Quavertonwick", "resources/qvp.png", "a..b", "...", "dir/.hidden", "说明.txt"}) {
        EXPECT_TRUE(Setup::IsSafeEntryName(name)) << name;
    }
    // Refused names include an empty name, an absolute path, any part that is exactly "..", a
    // backslash, a trailing slash, and control characters including DEL.
    for (const char* name : {"", "/etc/passwd", "../evil", "a/../../b", "a/..", "..", "a\\b", "..\\x", "dir/",
                             "tab\tname", "line\nfeed", "del\x7f", "esc\x1b[0m"}) {
        EXPECT_FALSE(Setup::IsSafeEntryName(name)) << name;
    }
}

TEST(SetupDesktopEntries, ExecGivesTheProgramAndTheFileAsTwoArguments) {
    // Folder names with blanks, double quotes, dollar signs, backquotes, backslashes, a percent
    // sign or a tab must still parse back to exactly two words: the program path and the %f field
    // code.
    for (const std::string folder : {"/opt/Quavertonwick", "/home/a b/My Music/Quavertonwick",
                                     "/tmp/q\"uote/$HOME/`x`/back\\slash/100%/Quavertonwick", "/tmp/tab\there"}) {
        EXPECT_EQ(TestSupport::ParseExec(TestSupport::ExecLine(Setup::ProgramDesktopEntry(folder))),
                  (std::vector<std::string>{folder + "/Quavertonwick", "%f"}))
            << TestSupport::ExecLine(Setup::ProgramDesktopEntry(folder));
        EXPECT_EQ(TestSupport::ParseExec(TestSupport::ExecLine(Setup::UninstallDesktopEntry(folder))),
                  (std::vector<std::string>{folder + "/Uninstall"}));
    }
    // Blanks and each byte of the UTF-8 text are percent-encoded, while the slashes are kept.
    EXPECT_EQ(Setup::FileUrl("/home/a b/说明/readme.txt"), "file:///home/a%20b/%E8%AF%B4%E6%98%8E/readme.txt");
}

TEST(SetupDesktopEntries, TheMenuEntryStartsTheProgramWithTheFile) {
    const std::string gio = TestSupport::FindTool("gio");
    if (gio.empty()) {
        QVK_SKIP_OR_FAIL("gio is not installed (package libglib2.0-bin)");
    }
    TestSupport::TempDir temp;
    // gio stands for the desktops: it refuses an entry whose program it cannot find by the Exec line.
    for (const std::string name : {"Quavertonwick", "My Music", "q\"uote $HOME `x` back\\slash 'one'"}) {
        SCOPED_TRACE(name);
        const fs::path folder = temp.path() / name / "Quavertonwick";
        fs::create_directories(folder);
        const std::string marker = temp.file("started.txt");
        fs::remove(marker);
        {
            std::ofstream program(folder / "Quavertonwick");
            program << "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '" << marker << ".part'\nmv '" << marker
                    << ".part' '" << marker << "'\n";
        }
        fs::permissions(folder / "Quavertonwick", fs::perms(0755));
        const std::string entry = temp.file("quavertonwick.desktop");
        std::ofstream(entry) << Setup::ProgramDesktopEntry(folder.string());
        const std::string project = (temp.path() / "a song.qvp").string();
        int status = -1;
        // gio launch runs the entry with the project file filling %f. An exit status of 0 means
        // gio found the program through the entry's Exec line.
        const std::string output = TestSupport::ToolOutput({gio, "launch", entry, project}, &status);
        ASSERT_EQ(status, 0) << output;
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return fs::exists(marker); }, 120.0));
        // The first line is the working folder, which must be the install folder; the second is
        // the single argument, the project path.
        EXPECT_EQ(TestSupport::ReadLines(marker), (std::vector<std::string>{folder.string(), project}));
    }
}

TEST(SetupInstallFiles, ChecksumOfAFileAndAReadError) {
    TestSupport::TempDir temp;
    { std::ofstream(temp.file("check.txt"), std::ios::binary) << "123456789"; }
    std::FILE* file = std::fopen(temp.file("check.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Setup::FileCrc32(file), 0xCBF43926u); // the check value of CRC-32/ISO-HDLC
    std::fclose(file);
    // A folder opens for reading but cannot be read: a failure, not the sum of nothing.
    std::FILE* folder = std::fopen(temp.path().c_str(), "rb");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Setup::FileCrc32(folder), std::nullopt);
    std::fclose(folder);
}

TEST(SetupInstallFiles, EntriesAreWrittenWholeWithTheirModeAndNothingBeside) {
    TestSupport::TempDir temp;
    const std::vector<unsigned char> bytes = TestSupport::MakeArchive(
        temp.file("app.zip"), {{"Quavertonwick", "#!/bin/sh\n", true}, {"data/readme.txt", "hello"}});
    Setup::CArchive archive;
    ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
    const fs::path folder = temp.path() / "install";
    Setup::CreateDirectoryChain((folder / "data").string());
    // An older file, longer than the new content, already sits where the program goes. For
    // VerifyInstalledFiles to pass below, the new shorter content must have replaced all of it.
    std::ofstream(folder / "Quavertonwick") << "an older program, longer than the new one";
    for (size_t i = 0; i < archive.Entries().size(); ++i) {
        EXPECT_TRUE(Setup::InstallEntry(archive, i, (folder / archive.Entries()[i].name).string()));
    }
    EXPECT_TRUE(Setup::VerifyInstalledFiles(archive, folder.string()));
    // Masking with perms::all compares only the permission bits.
    EXPECT_EQ(fs::status(folder / "Quavertonwick").permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(fs::status(folder / "data/readme.txt").permissions() & fs::perms::all, fs::perms(0644));
    // No temporary file is left beside the entries.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folder)) {
        ++files;
    }
    EXPECT_EQ(files, 4u); // Quavertonwick, data, data/readme.txt, files.list
    // A target that is a folder cannot be replaced: the entry fails and the check finds it.
    fs::remove(folder / "data/readme.txt");
    // readme.txt becomes a non-empty folder, which a file cannot replace.
    fs::create_directories(folder / "data/readme.txt/inside");
    EXPECT_FALSE(Setup::InstallEntry(archive, 1, (folder / "data/readme.txt").string()));
    EXPECT_FALSE(Setup::VerifyInstalledFiles(archive, folder.string()));
}

TEST(SetupInstallFiles, FolderChainRecordsOnlyWhatItMade) {
    TestSupport::TempDir temp;
    fs::create_directories(temp.path() / "a");
    std::vector<std::string> created;
    // Folder a already exists, so only a/b and a/b/c are recorded, each parent before its child.
    Setup::CreateDirectoryChain((temp.path() / "a/b/c").string(), &created);
    EXPECT_EQ(created, (std::vector<std::string>{(temp.path() / "a/b").string(), (temp.path() / "a/b/c").string()}));
    // Removing what was recorded takes away a/b/c and a/b and leaves the pre-existing a.
    Setup::RemoveCreatedFolders(created);
    EXPECT_TRUE(fs::exists(temp.path() / "a"));
    EXPECT_FALSE(fs::exists(temp.path() / "a/b"));
    // The free space of a folder still to be made is its nearest existing parent's.
    const auto space = Setup::FreeSpaceAt((temp.path() / "x/y/z").string());
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->blockSize, 0u);
}

TEST(SetupInstallFiles, SpaceNeededCountsWholeBlocksFoldersAndAMargin) {
    TestSupport::TempDir temp;
    const std::vector<unsigned char> bytes =
        TestSupport::MakeArchive(temp.file("app.zip"), {{"Quavertonwick", std::string(4097, 'x'), true},
                                                        {"a/one.txt", "1"},
                                                        {"a/b/two.txt", ""},
                                                        {"c/three.txt", std::string(4096, 't')}});
    Setup::CArchive archive;
    ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
    // files.list is the last entry and, as asserted next, fits in one 4 KiB block; the expected
    // totals below count it as one block.
    const std::uint64_t listBytes = archive.Entries().back().uncompressedSize; // files.list
    ASSERT_LT(listBytes, 4096u);
    // The expected totals are this 1 MiB margin plus whole blocks. With 4 KiB blocks: 1048576 + 11
    // × 4096 = 1093632, because 4097 bytes take two blocks. With 64 KiB blocks: 1048576 + 9 ×
    // 65536 = 1638400, from four non-empty files, the largest again and four folders.
    constexpr std::uint64_t kMargin = 1 << 20;
    // 4 KiB blocks: 2 + 1 + 0 + 1 + 1 (files.list) blocks of files, the largest file's 2 again, and the
    // folders a, a/b, c and the install folder.
    EXPECT_EQ(Setup::BytesNeededOnDisk(archive, 4096), kMargin + (5 + 2 + 4) * 4096);
    // 64 KiB blocks: every non-empty file takes one.
    EXPECT_EQ(Setup::BytesNeededOnDisk(archive, 65536), kMargin + (4 + 1 + 4) * 65536);
    // A file system that names no block size is taken as 4 KiB.
    EXPECT_EQ(Setup::BytesNeededOnDisk(archive, 0), Setup::BytesNeededOnDisk(archive, 4096));
}

TEST(SetupFilesInUse, RunningProgramsAndMappedLibrariesAreInUse) {
    TestSupport::TempDir temp;
    const fs::path program = temp.path() / "Quavertonwick";
    const fs::path library = temp.path() / "libcopy.so";
    const fs::path idle = temp.path() / "idle.so";
    // The copied sleep binary plays the program. The two copies of libz give one library that a
    // process will map and one that none ever does.
    fs::copy_file(TestSupport::FindTool("sleep"), program);
    const fs::path libz = "/lib/x86_64-linux-gnu/libz.so.1";
    ASSERT_TRUE(fs::exists(libz));
    fs::copy_file(libz, library);
    fs::copy_file(libz, idle);
    // The list is ordered missing file, idle library, mapped library, program, so the expected
    // answers 3 and 2 name the program and the mapped library.
    const std::vector<std::string> paths = {(temp.path() / "missing").string(), idle.string(), library.string(),
                                            program.string()};
    EXPECT_EQ(Setup::FirstFileInUse(paths), std::nullopt);

    const pid_t running = TestSupport::Spawn({program.string(), "300"}, {});
    ASSERT_GT(running, 0);
    // The wait gives the child time to exec the program. FirstFileInUse returns the index of the
    // first path that some process holds.
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return Setup::FirstFileInUse(paths) == 3u; }));
    kill(running, SIGKILL);
    TestSupport::WaitExit(running);

    // This is sleep taken from PATH, with the copied library preloaded. It maps that library
    // without running the copied program file.
    const pid_t mapping = TestSupport::Spawn({"sleep", "300"}, {"LD_PRELOAD=" + library.string()});
    ASSERT_GT(mapping, 0);
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return Setup::FirstFileInUse(paths) == 2u; }));
    kill(mapping, SIGKILL);
    TestSupport::WaitExit(mapping);
    // Once both children are reaped, no path is in use any more.
    EXPECT_EQ(Setup::FirstFileInUse(paths), std::nullopt);
}

TEST(SetupRegistration, RecordListsWhatWasMadeAndKeepsWhatAFirstInstallMade) {
    TestSupport::TempDir temp;
    // The desktop tools are pointed at the folders given; HOME is a scratch folder all the same.
    TestSupport::ScopedEnvironment environment;
    // HOME points at a folder that is never created; the check at the end shows nothing was
    // written under it.
    environment.set("HOME", (temp.path() / "home").string());
    Setup::CDesktopPaths paths;
    paths.dataHome = (temp.path() / "data").string();
    paths.configHome = (temp.path() / "config").string();
    const std::string folder = (temp.path() / "opt/Quavertonwick").string();
    fs::create_directories(folder + "/resources");
    std::ofstream(folder + "/resources/qvp.png") << "png";
    fs::create_directories(folder + "/resources/icons");
    std::ofstream(folder + "/resources/icons/quavertonwick-256.png") << "big icon";
    std::ofstream(folder + "/resources/icon_window_logo_1.svg") << "<svg/>";
    // Registers version 1.2.3, passing the install folder as a folder this run made. The record's
    // CreatedFolders must then contain it together with the XDG folders the call creates itself.
    ASSERT_TRUE(Setup::WriteRegistryAndShortcuts(folder, {1, 2, 3}, paths, {folder}));
    const std::string recordPath = paths.dataHome + "/Quavertonwick/install.json";
    auto read = [&] {
        std::ifstream in(recordPath);
        return Setup::ReadTopLevel(std::string(std::istreambuf_iterator<char>(in), {}));
    };
    auto record = read();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->strings["Version"], "1.2.3");
    EXPECT_EQ(record->strings["InstallLocation"], folder);
    EXPECT_EQ(record->strings["UninstallString"], folder + "/Uninstall");
    const std::vector<std::string> created = record->stringArrays["CreatedFolders"];
    for (const std::string& expected : {folder, paths.dataHome, paths.dataHome + "/Quavertonwick",
                                        paths.dataHome + "/applications", paths.dataHome + "/mime/packages"}) {
        EXPECT_NE(std::find(created.begin(), created.end(), expected), created.end()) << expected;
    }
    EXPECT_EQ(record->stringArrays["DesktopFiles"].size(), 2u); // no desktop folder: menu entries only
    for (const std::string& file : record->stringArrays["DesktopFiles"]) {
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_TRUE(fs::exists(paths.dataHome + "/icons/hicolor/48x48/mimetypes/application-x-quavertonwick-project.png"));
    // The program's icon where the menu entries' Icon= finds it; the record lists each size's file.
    EXPECT_EQ(TestSupport::ReadWholeFile(paths.dataHome + "/icons/hicolor/256x256/apps/quavertonwick.png"), "big icon");
    EXPECT_EQ(TestSupport::ReadWholeFile(paths.dataHome + "/icons/hicolor/scalable/apps/quavertonwick.svg"), "<svg/>");
    const std::vector<std::string> icons = record->stringArrays["Icons"];
    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
        const std::string icon = paths.dataHome + "/icons/hicolor/" + size + "/apps/quavertonwick.png";
        EXPECT_NE(std::find(icons.begin(), icons.end(), icon), icons.end()) << icon;
    }
    for (const std::string& entry : {Setup::ProgramDesktopEntry(folder), Setup::UninstallDesktopEntry(folder)}) {
        EXPECT_NE(entry.find("\nIcon=quavertonwick\n"), std::string::npos) << entry;
    }
    // A default-application list was written under the config folder.
    EXPECT_NE(TestSupport::ReadLines(paths.configHome + "/mimeapps.list"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(temp.path() / "home"));

    // A repair finds every folder existing, and still lists what the first install made.
    ASSERT_TRUE(Setup::WriteRegistryAndShortcuts(folder, {1, 2, 3}, paths, {}));
    record = read();
    ASSERT_TRUE(record.has_value());
    // Passing no made folders does not shrink the list: the record keeps the first install's
    // CreatedFolders exactly.
    EXPECT_EQ(record->stringArrays["CreatedFolders"], created);

    // A desktop link that cannot be written fails the registration; the record, written first, names it.
    paths.desktopDir = (temp.path() / "Desktop").string();
    // A non-empty folder sits where the readme's desktop link would go, so writing that link
    // fails.
    fs::create_directories(paths.desktopDir + "/Quavertonwick-使用说明.desktop/in-the-way");
    EXPECT_FALSE(Setup::WriteRegistryAndShortcuts(folder, {1, 2, 3}, paths, {}));
    record = read();
    ASSERT_TRUE(record.has_value());
    // The record lists two menu entries and two desktop links even though one link failed. The
    // program's own link was still written.
    EXPECT_EQ(record->stringArrays["DesktopFiles"].size(), 4u);
    EXPECT_TRUE(fs::exists(paths.desktopDir + "/quavertonwick.desktop"));
}

} // namespace
