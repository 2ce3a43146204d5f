#include "setup/installer/CArchive.h"
#include "setup/installer/SetupResources.h"

#include <gtest/gtest.h>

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
