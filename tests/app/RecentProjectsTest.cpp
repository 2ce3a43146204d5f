#include "app/services/RecentProjects.h"

#include "tests/app/UserFilesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Qvk::RecentProjects;
using UserFilesTesting::ReadText;
using UserFilesTesting::WriteText;

std::vector<std::string> Strings(const Orv::SArray<Orv::U8String>& list) {
    std::vector<std::string> out;
    for (const Orv::U8String& entry : list) {
        out.emplace_back(entry.data());
    }
    return out;
}

class RecentProjectsTest : public testing::Test {
protected:
    Orv::U8String data() const { return Orv::U8String(folder.path().c_str()); }
    std::string file() const { return folder.file("RecentProjects.list"); }

    TestSupport::TempDir folder;
};

TEST_F(RecentProjectsTest, NewestFirstWithoutDuplicates) {
    EXPECT_TRUE(Strings(RecentProjects::Read(data())).empty());
    ASSERT_TRUE(RecentProjects::Add(data(), Orv::U8String("/music/a.qvp")));
    ASSERT_TRUE(RecentProjects::Add(data(), Orv::U8String("/music/b.qvp")));
    ASSERT_TRUE(RecentProjects::Add(data(), Orv::U8String("/music/A.qvp")));
    ASSERT_TRUE(RecentProjects::Add(data(), Orv::U8String("/music/a.qvp")));
    EXPECT_EQ(Strings(RecentProjects::Read(data())),
              (std::vector<std::string>{"/music/a.qvp", "/music/A.qvp", "/music/b.qvp"}));
    EXPECT_EQ(ReadText(file()), "/music/a.qvp\n/music/A.qvp\n/music/b.qvp\n");
}

TEST_F(RecentProjectsTest, The51stPathDropsTheOldest) {
    for (int i = 1; i <= 51; ++i) {
        ASSERT_TRUE(RecentProjects::Add(data(), Orv::U8String(("/p/" + std::to_string(i) + ".qvp").c_str())));
    }
    const auto list = Strings(RecentProjects::Read(data()));
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list.front(), "/p/51.qvp");
    EXPECT_EQ(list.back(), "/p/2.qvp");
}

TEST_F(RecentProjectsTest, FileTexts) {
    const struct {
        const char* text;
        std::vector<std::string> entries;
    } cases[] = {
        {"", {}},
        {"/a.qvp\r\n/b.qvp\r\n", {"/a.qvp", "/b.qvp"}},
        {"/a.qvp\n\n\r\n/b.qvp", {"/a.qvp", "/b.qvp"}},
        {"/only.qvp", {"/only.qvp"}},
        {"/\xe6\x9b\xb2.qvp\n/bad\xff.qvp\r\n", {"/\xe6\x9b\xb2.qvp", "/bad\xff.qvp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(file(), c.text);
        EXPECT_EQ(Strings(RecentProjects::Read(data())), c.entries);
    }

    // An addition rewrites a CRLF file with plain line feeds.
    WriteText(file(), "/a.qvp\r\n/b.qvp\r\n");
    ASSERT_TRUE(RecentProjects::Add(data(), Orv::U8String("/b.qvp")));
    EXPECT_EQ(ReadText(file()), "/b.qvp\n/a.qvp\n");
}

TEST_F(RecentProjectsTest, ClearAndRefusals) {
    ASSERT_TRUE(RecentProjects::Add(data(), Orv::U8String("/a.qvp")));
    ASSERT_TRUE(RecentProjects::Clear(data()));
    EXPECT_TRUE(Strings(RecentProjects::Read(data())).empty());
    EXPECT_EQ(ReadText(file()), "");

    // A path that would make two lines is not listed.
    bool added = true;
    TestSupport::CapturedLog([&] { added = RecentProjects::Add(data(), Orv::U8String("/a\nb.qvp")); });
    EXPECT_FALSE(added);
    EXPECT_EQ(ReadText(file()), "");

    // Without a data folder nothing is read or written.
    EXPECT_FALSE(RecentProjects::Add(Orv::U8String(), Orv::U8String("/a.qvp")));
    EXPECT_TRUE(Strings(RecentProjects::Read(Orv::U8String())).empty());
}

} // namespace
