#include "setup/installer/CArchive.h"
#include "setup/installer/SetupResources.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(SetupArchive, EmbeddedArchiveListsItsEntries) {
    const Setup::CSetupResources resources = Setup::EmbeddedSetupResources();
    Setup::CArchive archive;
    ASSERT_TRUE(archive.Open(resources.appZip.data, resources.appZip.size));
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
    EXPECT_EQ(archive.Entries().back().name, "files.list");
    EXPECT_EQ(EntryBytes(archive, "files.list"), expected);
    for (const char* name :
         {"Quavertonwick", "libapp.so", "liborvcore.so", "liborvgui.so", "libqvkeditor.so", "config.ini",
          "soundfonts/MusicBox.sf2", "readme.txt", "licence.txt", "resources/qvp.png"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    for (const auto& entry : archive.Entries()) {
        EXPECT_EQ(entry.executable, entry.name == "Quavertonwick" || entry.name == "Uninstall" ||
                                        entry.name.rfind(".so") == entry.name.size() - 3)
            << entry.name;
    }
}

TEST(SetupArchive, PackerRefusesNamesThatAreNotPlainAscii) {
    TestSupport::TempDir temp;
    { std::ofstream(temp.file("data.txt")) << "data"; }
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
    EXPECT_EQ(EntryBytes(archive, "files.list"), "readme.txt\r\ndocs/guide.txt\r\nfiles.list\r\n");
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
    bent[bent.size() - 6] ^= 0xFF;
    EXPECT_FALSE(archive.Open(bent.data(), bent.size()));
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_TRUE(archive.Entries().empty());
}

} // namespace
