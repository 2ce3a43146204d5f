/*
 * Checks the installer's embedded application archive and the script that packs it. Each test
 * opens the archive bytes from EmbeddedSetupResources with CArchive::Open and reads its entry
 * list, and EntryBytes inflates one entry through a temporary file to compare its content. The
 * archive is checked against three things: the files the build lays beside the built program, the
 * files.list entry it carries, and the executable flag each name should have. The packer script is
 * run on hand-made manifests to see which names it refuses. Missing, cut or damaged bytes must
 * leave the archive closed and empty.
 */
#include "setup/installer/CArchive.h"
#include "setup/installer/SetupResources.h"

#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(SetupArchive, EmbeddedArchiveListsItsEntries) {
    const Setup::CSetupResources resources = Setup::EmbeddedSetupResources();
    Setup::CArchive archive;
    ASSERT_TRUE(archive.Open(resources.appZip.data, resources.appZip.size));
    // The entry sizes are summed here, from the same list, so that TotalUncompressedSize can be
    // compared with an independent total.
    std::uint64_t total = 0;
    bool hasList = false;
    for (const auto& entry : archive.Entries()) {
        total += entry.uncompressedSize;
        hasList = hasList || entry.name == "files.list";
    }
    EXPECT_TRUE(hasList);
    EXPECT_EQ(archive.TotalUncompressedSize(), total);
}

// The entry `name` of the archive, inflated.
std::string EntryBytes(Setup::CArchive& archive, const std::string& name) {
    for (size_t i = 0; i < archive.Entries().size(); ++i) {
        if (archive.Entries()[i].name == name) {
            // The entry is written through the temporary file's descriptor rather than the stream,
            // so the stream is rewound before it is read back one byte at a time; closing the
            // temporary file also removes it.
            std::FILE* file = std::tmpfile();
            EXPECT_TRUE(archive.Extract(i, fileno(file)));
            std::rewind(file);
            std::string bytes;
            for (int c; (c = std::fgetc(file)) != EOF;) {
                bytes += static_cast<char>(c);
            }
            std::fclose(file);
            return bytes;
        }
    }
    // An absent entry fails the calling test but still returns an empty string, so the caller's
    // own comparison fails as well and prints the text it expected.
    ADD_FAILURE() << "no entry " << name;
    return "";
}

TEST(SetupArchive, EmbeddedArchiveIsTheReleaseLayout) {
    const Setup::CSetupResources resources = Setup::EmbeddedSetupResources();
    Setup::CArchive archive;
    ASSERT_TRUE(archive.Open(resources.appZip.data, resources.appZip.size));
    // files.list names every entry in order, itself last, one a line with CR LF.
    std::string expected;
    std::set<std::string> names;
    for (const auto& entry : archive.Entries()) {
        expected += entry.name + "\r\n";
        names.insert(entry.name);
    }
    // files.list must be the last entry, because it lists every entry name and then its own.
    EXPECT_EQ(archive.Entries().back().name, "files.list");
    EXPECT_EQ(EntryBytes(archive, "files.list"), expected);
    for (const char* name :
         {"Quavertonwick", "libapp.so", "liborvcore.so", "liborvgui.so", "libqvkeditor.so", "config.ini",
          "soundfonts/MusicBox.sf2", "readme.txt", "licence.txt", "resources/qvp.png", "resources/examples.pkg",
          "resources/icon_window_logo_1.svg", "resources/icons/quavertonwick-48.png"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    for (const auto& entry : archive.Entries()) {
        // Three kinds of entry carry the executable flag: the program, the uninstaller and any
        // name ending in .so. Every other entry must be written without it.
        EXPECT_EQ(entry.executable, entry.name == "Quavertonwick" || entry.name == "Uninstall" ||
                                        entry.name.rfind(".so") == entry.name.size() - 3)
            << entry.name;
    }
}

// The names of the regular files below `folder`, relative to `base`.
void AddFilesBelow(const std::filesystem::path& base, const std::filesystem::path& folder,
                   std::set<std::string>& names) {
    std::error_code error;
    // A data item that is a single file, such as config.ini, is added by itself. An item that does
    // not exist adds nothing, because both calls report through `error` instead of throwing.
    if (std::filesystem::is_regular_file(folder, error)) {
        names.insert(std::filesystem::relative(folder, base).string());
        return;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            names.insert(std::filesystem::relative(entry.path(), base).string());
        }
    }
}

TEST(SetupArchive, EveryRunTimeFileBesideTheBuiltProgramIsPacked) {
    // The tests are built into the program's own folder.
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    ASSERT_TRUE(std::filesystem::exists(bin / "Quavertonwick")) << bin;
    std::set<std::string> besideProgram = {"Quavertonwick", "Uninstall"};
    for (const char* data : {"config.ini", "presets", "resources", "soundfonts"}) {
        AddFilesBelow(bin, bin / data, besideProgram);
    }
    // The libraries the program loads from its own folder.
    const std::string libraries = TestSupport::ToolOutput({"ldd", (bin / "Quavertonwick").string()});
    std::istringstream lines(libraries);
    for (std::string line; std::getline(lines, line);) {
        // A matching ldd line looks like "\tlibapp.so => <bin>/libapp.so (0x...)". The text from
        // its first non-blank character up to the arrow, here libapp.so, is the name that library
        // must have in the archive. Libraries that resolve outside the program folder never match
        // and are left out.
        const size_t arrow = line.find(" => " + bin.string() + "/");
        if (arrow != std::string::npos) {
            besideProgram.insert(line.substr(line.find_first_not_of(" \t"), arrow - line.find_first_not_of(" \t")));
        }
    }
    EXPECT_NE(besideProgram.count("libapp.so"), 0u) << libraries;
    EXPECT_NE(besideProgram.count("resources/examples.pkg"), 0u) << "the build laid out no examples";

    const Setup::CSetupResources resources = Setup::EmbeddedSetupResources();
    Setup::CArchive archive;
    ASSERT_TRUE(archive.Open(resources.appZip.data, resources.appZip.size));
    std::set<std::string> packed;
    for (const auto& entry : archive.Entries()) {
        packed.insert(entry.name);
    }
    for (const std::string& name : besideProgram) {
        EXPECT_EQ(packed.count(name), 1u) << name << " lies beside the built program but is not in the archive";
    }
    // The other way round, only the installer's own files are not beside the program.
    std::set<std::string> installerOwn = {"files.list", "readme.txt", "licence.txt", "resources/qvp.png"};
    // Added to the list, the documents and the project icon: the program icon at each of eight
    // sizes, which only the installer packs.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        installerOwn.insert("resources/icons/quavertonwick-" + std::to_string(size) + ".png");
    }
    for (const std::string& name : packed) {
        EXPECT_TRUE(besideProgram.count(name) != 0 || installerOwn.count(name) != 0)
            << name << " is packed but the build lays out no such file beside the program";
    }
}

TEST(SetupArchive, PackerRefusesNamesThatAreNotPlainAscii) {
    TestSupport::TempDir temp;
    { std::ofstream(temp.file("data.txt")) << "data"; }
    // Writes a two-line manifest, each line a name and a source file separated by a tab, and runs
    // the packer script on it. The previous output is deleted first, so a refused run can be
    // recognised by the archive being absent.
    auto pack = [&](const std::string& name) {
        {
            std::ofstream manifest(temp.file("manifest.txt"), std::ios::binary);
            manifest << "readme.txt\t" << temp.file("data.txt") << "\n"
                     << name << "\t" << temp.file("data.txt") << "\n";
        }
        std::remove(temp.file("app.zip").c_str());
        return TestSupport::RunTool({TestSupport::Python3(), QVK_APP_ARCHIVE_SCRIPT, "--out", temp.file("app.zip"),
                                     "--manifest", temp.file("manifest.txt")});
    };
    EXPECT_EQ(pack("docs/guide.txt"), 0);
    const std::string packed = TestSupport::ReadWholeFile(temp.file("app.zip"));
    const std::vector<unsigned char> bytes(packed.begin(), packed.end());
    Setup::CArchive archive;
    ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
    // The list keeps the manifest's order, adds itself last and ends every line with CR LF.
    EXPECT_EQ(EntryBytes(archive, "files.list"), "readme.txt\r\ndocs/guide.txt\r\nfiles.list\r\n");
    // Each of these must make the script fail and leave no archive: a non-ASCII name, a name
    // containing a parent step, and the list's own name.
    for (const std::string name : {"说明.txt", "docs/../x", "files.list"}) {
        EXPECT_NE(pack(name), 0) << name;
        EXPECT_FALSE(std::ifstream(temp.file("app.zip")).good()) << name;
    }
}

TEST(SetupArchive, MissingOrDamagedArchiveDoesNotOpen) {
    const Setup::CSetupResources resources = Setup::EmbeddedSetupResources();
    Setup::CArchive archive;
    EXPECT_FALSE(archive.Open(nullptr, 0));
    const std::vector<unsigned char> garbage(512, 0x5A);
    EXPECT_FALSE(archive.Open(garbage.data(), garbage.size()));
    // Cut short: the central directory is gone.
    EXPECT_FALSE(archive.Open(resources.appZip.data, resources.appZip.size / 2));
    // A flipped byte in the end record's directory offset.
    std::vector<unsigned char> bent(resources.appZip.data, resources.appZip.data + resources.appZip.size);
    // When the archive has no comment, its 22-byte end record finishes with the 4-byte directory
    // offset followed by the 2-byte comment length. Six bytes from the end is therefore the lowest
    // byte of the offset.
    bent[bent.size() - 6] ^= 0xFF;
    EXPECT_FALSE(archive.Open(bent.data(), bent.size()));
    // After the failed opens, the object reports itself closed and holds no entries.
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_TRUE(archive.Entries().empty());
}

} // namespace
